"""KivyMenu with its _MenuDropdown and _MenuRow: rows copied from source buttons, opening and closing."""
import pytest
from kivy.metrics import dp
from kivy.tests.common import UnitTestTouch

from widgetset.helpers import approx_colour, line_box

DISMISS = 0.05  # the toolkit closes a drop-down min_state_time (0.035 s) after dismiss()


@pytest.fixture
def menu(ws, clock, shown):
    made = shown(ws.KivyMenu(text="Menu", pos=(300, 500), pos_hint={}, size=(150, 40)))
    clock.step()
    return made


def sources(ws, *names, **options):
    return [ws.RoundedButtonImg(text=name, **options) for name in names]


def release(menu, clock):
    """A release of the menu button and the two frames until its panel is open."""
    menu.dispatch("on_release")
    clock.step(frames=2)


def rows(panel):
    return [holder.children[0] for holder in reversed(panel.container.children)]


def recorder(button, log):
    button.bind(on_press=lambda b: log.append((b.text, "press")), on_release=lambda b: log.append((b.text, "release")))
    return button


def test_row_copies_its_source_once(ws, clock):
    source = ws.RoundedButtonImg(text="Save", image_source="", disabled=True)
    row = ws._MenuRow(source, 120, 30, [1, 0, 0, 1], [0.2, 0.3, 0.4, 1], 17)
    clock.step()
    assert (row._source, row.text, row.disabled) == (source, "Save", True)
    assert tuple(row.size) == (120, 30) and tuple(row.size_hint) == (None, None) and row.pos_hint == {}
    assert list(row.text_color) == [1, 0, 0, 1] and row.font_size == 17 and row.corner_radius == dp(10)
    assert list(row.bg_color_value) == [0.2, 0.3, 0.4, 1]
    source.text = "Changed"
    source.disabled = False
    clock.step()
    assert (row.text, row.disabled) == ("Save", True)


def test_row_of_a_plain_object_is_an_enabled_empty_row(ws):
    row = ws._MenuRow(object(), 100, 30, [1, 1, 1, 1], [0, 0, 0, 1], 12)
    assert (row.text, row.image_source, row.disabled) == ("", "", False)


@pytest.mark.parametrize("extra, message", [
    ({"text": "x"}, "multiple values for keyword argument 'text'"),
    ({"pos_hint": {"x": 0}}, "multiple values for keyword argument 'pos_hint'"),
])
def test_row_refuses_options_it_sets_itself(ws, extra, message):
    with pytest.raises(TypeError, match=message):
        ws._MenuRow(object(), 100, 30, [1, 1, 1, 1], [0, 0, 0, 1], 12, **extra)
    with pytest.raises(TypeError, match="missing required argument 'font_size'"):
        ws._MenuRow(object(), 100, 30, [1, 1, 1, 1], [0, 0, 0, 1])


def test_row_never_shows_a_shadow(ws, clock):
    row = ws._MenuRow(object(), 100, 30, [1, 1, 1, 1], [0, 0, 0, 1], 12)
    clock.step()
    row.size = (140, 40)
    row.pos = (5, 5)
    assert row.shadow_color_instr.a == 0 and tuple(row.shadow_rect.size) == (0, 0)


@pytest.mark.parametrize("kind", ["row", "menu"])
def test_pressed_look_and_release(ws, clock, kind):
    if kind == "row":
        button = ws._MenuRow(ws.RoundedButtonImg(), 100, 30, [1, 1, 1, 1], (0.5, 0.4, 0.2, 0.6), 12)
    else:
        button = ws.KivyMenu()
        button.set_bg_color((0.5, 0.4, 0.2, 0.6))
    clock.step()
    button.dispatch("on_press")
    assert button.bg_color_instr.rgba == approx_colour((0.41, 0.328, 0.164, 1.0))
    assert button.shimmer_color_instr.a == pytest.approx(0.01)
    button.dispatch("on_release")
    assert button.bg_color_instr.rgba == approx_colour((0.5, 0.4, 0.2, 0.6))
    assert button.shimmer_color_instr.a == pytest.approx(0.06)


def test_panel_holds_one_padded_row_per_source(ws):
    panel = ws._MenuDropdown(150, 40, [1, 1, 1, 1], [0.2, 0.2, 0.3, 1], 14, auto_width=True, width=999,
                             max_height=5)
    assert (panel.auto_width, panel.width, panel.max_height) == (False, 150 + dp(16), dp(400))
    buttons = sources(ws, "New", "History", "Save")
    panel.rebuild(buttons)
    holders = list(reversed(panel.container.children))
    assert [row._source for row in rows(panel)] == buttons
    half = int(dp(4) // 2)
    for holder in holders:
        assert holder.height == 40 + dp(4) and holder.size_hint_y is None
        assert list(holder.padding) == [dp(8), half, dp(8), half]
        assert isinstance(holder.children[0], ws._MenuRow) and tuple(holder.children[0].size) == (150, 40)
    panel.rebuild([])
    assert panel.container.children == []


def test_row_padding_is_a_whole_number_of_pixels(ws, monkeypatch):
    monkeypatch.setattr(ws, "ITEM_SPACING", 10.5)
    panel = ws._MenuDropdown(100, 30, [1, 1, 1, 1], [0, 0, 0, 1], 12)
    panel.rebuild(sources(ws, "A"))
    holder = panel.container.children[0]
    assert holder.height == 40.5 and list(holder.padding)[1::2] == [5, 5]


def test_panel_card_follows_the_panel(ws):
    panel = ws._MenuDropdown(100, 30, [1, 1, 1, 1], [0, 0, 0, 1], 12)
    panel.pos = (40, 60)
    panel.size = (200, 120)
    assert tuple(panel._panel_shadow.pos) == (40 + dp(4), 60 - dp(5)) and tuple(panel._panel_shadow.size) == (200, 120)
    assert tuple(panel._panel_bg.pos) == (40, 60) and tuple(panel._panel_bg.size) == (200, 120)
    assert list(panel._panel_bg.radius[0]) == [dp(14), dp(14)]
    assert list(panel._panel_bg_color.rgba) == approx_colour(ws.DROPDOWN_BG)
    panel.set_panel_bg((0.3, 0.2, 0.1, 0.9))
    assert list(panel._panel_bg_color.rgba) == approx_colour([0.3, 0.2, 0.1, 0.9])
    assert list(panel._panel_border_color.rgba) == approx_colour(ws.DROPDOWN_BORDER)


def test_menu_defaults(ws):
    menu = ws.KivyMenu()
    assert tuple(menu.size) == (dp(52), dp(52)) and tuple(menu.size_hint) == (None, None)
    assert (menu._dropdown, menu._is_open, menu._open_ev) == (None, False, None)
    assert menu.items == ()


def test_registration_keeps_order_without_duplicates(ws, menu):
    new, history, save, load = sources(ws, "New", "History", "Save", "Load")
    for button in (new, history, save, new, load):
        menu.register(button)
    earlier = menu.items
    menu.unregister(history)
    menu.unregister(ws.RoundedButtonImg())
    assert earlier == (new, history, save, load) and menu.items == (new, save, load)
    menu.clear_items()
    assert menu.items == () and earlier == (new, history, save, load)


def test_opening_shows_the_sources_as_they_are_now(ws, clock, menu):
    new, history, save = sources(ws, "New", "History", "Save")
    for button in (new, history, save):
        menu.register(button)
    save.disabled = True
    menu.dispatch("on_release")
    clock.step()
    assert menu._is_open is False  # the panel opens one frame later
    clock.step()
    panel = menu._dropdown
    assert menu._is_open is True and panel.parent is not None and panel.attach_to is menu
    assert [(row.text, row.disabled) for row in rows(panel)] == [("New", False), ("History", False), ("Save", True)]
    assert [tuple(row.size) for row in rows(panel)] == [(150, 40)] * 3 and panel.width == 150 + dp(16)
    menu.register(ws.RoundedButtonImg(text="Load"))
    assert len(rows(panel)) == 3


def test_rows_copy_the_menu_look_at_each_opening(ws, clock, menu):
    menu.register(ws.RoundedButtonImg(text="New"))
    menu.font_size = 18
    release(menu, clock)
    row = rows(menu._dropdown)[0]
    assert list(row.bg_color_value) == list(ws.BTN_DEFAULT) and row.font_size == 18
    menu.set_bg_color([0.6, 0.2, 0.2, 1])
    menu.set_text_color([0, 0, 0, 1])
    assert list(rows(menu._dropdown)[0].bg_color_value) == list(ws.BTN_DEFAULT)
    release(menu, clock)
    clock.step(DISMISS)
    release(menu, clock)
    row = rows(menu._dropdown)[0]
    assert list(row.bg_color_value) == [0.6, 0.2, 0.2, 1] and list(row.text_color) == [0, 0, 0, 1]


def test_releases_within_one_frame_open_one_panel(ws, clock, menu, monkeypatch):
    made = []

    class Counted(ws._MenuDropdown):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, **kwargs)
            made.append(self)

    monkeypatch.setattr(ws, "_MenuDropdown", Counted)
    menu.dispatch("on_release")
    menu.dispatch("on_release")
    clock.step(frames=3)
    assert len(made) == 1 and menu._is_open is True and made[0].parent is not None


def test_release_while_open_closes_and_the_next_opens_a_new_panel(ws, clock, menu):
    release(menu, clock)
    first = menu._dropdown
    release(menu, clock)
    clock.step(DISMISS)
    assert menu._is_open is False and first.parent is None
    assert menu.bg_color_instr.rgba == approx_colour(ws.BTN_DEFAULT)
    release(menu, clock)
    assert menu._is_open is True and menu._dropdown is not first and menu._dropdown.parent is not None


def test_empty_menu_opens_an_empty_panel(ws, clock, menu):
    release(menu, clock)
    assert menu._is_open is True and menu._dropdown.container.children == []


def test_touch_outside_closes_and_the_next_release_opens_again(ws, clock, menu):
    release(menu, clock)
    touch = UnitTestTouch(5, 5)
    touch.touch_down()
    touch.touch_up()
    clock.step(DISMISS)
    assert menu._is_open is False and menu._dropdown.parent is None
    release(menu, clock)
    assert menu._is_open is True and menu._dropdown.parent is not None


def test_touching_a_row_fires_its_source_and_closes(ws, clock, menu):
    log = []
    new, save = (recorder(b, log) for b in sources(ws, "New", "Save"))
    menu.register(new)
    menu.register(save)
    release(menu, clock)
    clock.step()
    row = rows(menu._dropdown)[1]
    x, y = row.to_window(*row.center)
    touch = UnitTestTouch(x, y)
    touch.touch_down()
    touch.touch_up()
    assert log == [("Save", "press"), ("Save", "release")]
    clock.step(DISMISS)
    assert menu._is_open is False and menu._dropdown.parent is None


def test_row_of_a_source_disabled_after_opening_fires_nothing(ws, clock, menu):
    log = []
    (save,) = (recorder(b, log) for b in sources(ws, "Save"))
    menu.register(save)
    release(menu, clock)
    save.disabled = True
    rows(menu._dropdown)[0].dispatch("on_release")
    clock.step(DISMISS)
    assert log == [] and menu._is_open is False


def test_menu_removed_before_its_panel_opens_stays_closed(ws, clock, menu, kivy_window):
    menu.dispatch("on_release")
    clock.step()
    kivy_window.remove_widget(menu)
    clock.step()
    assert menu._is_open is False and menu._dropdown.parent is None


@pytest.mark.parametrize("theme, border", [
    ("Dark", (0.5, 1.0, 1.0, 0.18)),
    ("dark", (0.5, 1.0, 1.0, 0.18)),
    ("Sepia", (0.5, 1.0, 1.0, 0.18)),
    ("Light", (0.11, 0.22, 0.33, 0.2)),
    ("LIGHT", (0.11, 0.22, 0.33, 0.2)),
])
def test_border_for_theme(ws, theme, border):
    for cls in (ws.KivyMenu, ws.StyledSpinner):
        derived = cls._border_for_theme((0.2, 0.4, 0.6, 1), theme)
        assert isinstance(derived, list) and derived == approx_colour(border)


@pytest.mark.parametrize("rgba, theme, error", [
    ((0.2, 0.4, 0.6, 1), 3, TypeError),
    ((0.2, 0.4, 0.6), "Dark", ValueError),
    ((0.2, 0.4, 0.6, 1, 1), "Dark", ValueError),
])
def test_bad_panel_colours_change_nothing(ws, clock, menu, rgba, theme, error):
    release(menu, clock)
    with pytest.raises(error):
        menu.set_menu_panel_color(rgba, theme)
    assert (menu._pending_dropdown_bg, menu._pending_dropdown_border) == (None, None)
    assert list(menu._dropdown._panel_bg_color.rgba) == approx_colour(ws.DROPDOWN_BG)


def test_panel_colours_reach_every_panel(ws, clock, menu):
    menu.set_menu_panel_color([0.2, 0.4, 0.6, 1], "Light")
    release(menu, clock)
    panel = menu._dropdown
    assert list(panel._panel_bg_color.rgba) == approx_colour([0.2, 0.4, 0.6, 1])
    assert list(panel._panel_border_color.rgba) == approx_colour([0.11, 0.22, 0.33, 0.2])
    menu.set_menu_panel_border_color((1, 0, 0, 1))
    assert list(panel._panel_border_color.rgba) == [1, 0, 0, 1]
    assert list(panel._panel_bg_color.rgba) == approx_colour([0.2, 0.4, 0.6, 1])
    release(menu, clock)
    clock.step(DISMISS)
    release(menu, clock)
    assert menu._dropdown is not panel
    assert list(menu._dropdown._panel_border_color.rgba) == [1, 0, 0, 1]
    menu.set_menu_panel_color([0.2, 0.4, 0.6, 1])
    assert list(menu._dropdown._panel_border_color.rgba) == approx_colour([0.5, 1.0, 1.0, 0.18])


def test_open_panel_lays_out_its_card(ws, clock, menu):
    menu.register(ws.RoundedButtonImg(text="New"))
    release(menu, clock)
    panel = menu._dropdown
    assert line_box(panel._panel_border) == (panel.x, panel.y, panel.width, panel.height)
    assert panel.height == 40 + dp(4)


def test_many_rows_stop_at_the_maximum_height(ws, clock, menu):
    menu.y = 700
    for n in range(20):
        menu.register(ws.RoundedButtonImg(text=f"Item {n}"))
    release(menu, clock)
    panel = menu._dropdown
    assert panel.height == dp(400) and panel.container.height == 20 * (40 + dp(4))
