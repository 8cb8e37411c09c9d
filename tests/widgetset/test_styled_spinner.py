"""StyledSpinner and its _RoundedDropDown: selection, release debounce, rows, panel colours."""
import types

import pytest
from kivy.metrics import dp

from widgetset.helpers import approx_colour, drawn

DISMISS = 0.05  # the toolkit closes a drop-down min_state_time (0.035 s) after dismiss()


@pytest.fixture
def monotonic(ws, clock, monkeypatch):
    """The spinner's clock on the test's time line; the wall clock stands still at 0."""
    monkeypatch.setattr(ws, "time", types.SimpleNamespace(monotonic=lambda: clock.now, time=lambda: 0.0))
    return clock


@pytest.fixture
def spinner(ws, monotonic, shown):
    made = shown(ws.StyledSpinner(values=["A", "B", "C"], pos=(100, 500), size=(240, 50)))
    monotonic.step()
    return made


def rows(spinner):
    return list(reversed(spinner._dropdown.container.children))


def press(spinner, clock, later=0.2):
    """A release of the selected-value button `later` seconds after the last one."""
    clock.step(later)
    spinner._sel_btn.dispatch("on_release")


def card(panel):
    return drawn(panel.container.canvas.before)


@pytest.mark.parametrize("values, text, shown_text", [
    (["A", "B", "C"], "", "A"),
    (["A", "B", "C"], "B", "B"),
    (["A", "B", "C"], "Z", "Z"),
    ([], "", ""),
])
def test_initial_selection(ws, values, text, shown_text):
    spinner = ws.StyledSpinner(values=values, text=text)
    assert spinner.text == shown_text and spinner._sel_btn.text == shown_text


def test_defaults_and_the_selected_value_button(ws, clock):
    spinner = ws.StyledSpinner(pos=(7, 9))
    assert tuple(spinner.size) == (dp(200), dp(52)) and tuple(spinner.size_hint) == (None, None)
    assert spinner._last_touch_ts == 0.0 and spinner.touch_min_interval == 0.15
    assert spinner.item_bg_color is None and spinner.text_color == list(ws.TEXT_PRIMARY)
    clock.step()
    button = spinner._sel_btn
    assert spinner.children == [button] and tuple(button.pos) == (7, 9) and tuple(button.size) == tuple(spinner.size)
    assert button.lbl.bold is True and button.font_size == dp(13) and button.shadow_enabled is True
    assert list(button.bg_color_value) == list(ws.BTN_DEFAULT) and button.use_accent is False
    spinner.size = (300, 60)
    assert tuple(button.size) == (300, 60)


def test_rows_are_exactly_the_row_height(ws, clock):
    spinner = ws.StyledSpinner(values=["A", "B", "C"], dropdown_height=dp(40), dropdown_font_size=dp(15),
                               text_color=[1, 1, 0, 1], item_bg_color=(0.3, 0.1, 0.1, 1))
    clock.step(frames=2)
    *made, spacer = rows(spinner)
    assert [row.text for row in made] == ["A", "B", "C"]
    for row in made:
        assert row.height == dp(40) and row.font_size == dp(15) and row.lbl.bold is False
        assert list(row.text_color) == [1, 1, 0, 1] and list(row.bg_color_value) == [0.3, 0.1, 0.1, 1]
        assert row.shadow_enabled is False and row.shadow_color_instr.a == 0
    assert type(spacer) is ws.Widget and spacer.height == dp(6) and spacer.size_hint_y is None
    plain = ws.StyledSpinner(values=["X"])
    clock.step()
    assert list(rows(plain)[0].bg_color_value) == list(ws.BTN_DEFAULT) and len(rows(ws.StyledSpinner())) == 0


@pytest.mark.parametrize("selected, new_values, after", [
    ("A", ["X", "Y"], "X"),
    ("Y", ["X", "Y"], "Y"),
    ("A", [], ""),
])
def test_set_values(ws, clock, selected, new_values, after):
    spinner = ws.StyledSpinner(values=["A", "Y"], text=selected)
    clock.step()
    spinner.set_values(new_values)
    assert spinner.text == after and [row.text for row in rows(spinner)[:-1]] == new_values


def test_set_values_refuses_anything_but_a_list(ws, clock):
    spinner = ws.StyledSpinner(values=["A", "B"], text="B")
    clock.step()
    with pytest.raises(TypeError, match="list"):
        spinner.set_values(("X", "Y"))
    assert list(spinner.values) == ["A", "B"] and spinner.text == "B" and len(rows(spinner)) == 3


def test_changing_values_rebuilds_the_rows(ws, clock):
    spinner = ws.StyledSpinner(values=["A"])
    clock.step()
    spinner.values.append("B")
    assert [row.text for row in rows(spinner)[:-1]] == ["A", "B"]


def test_release_debounce(ws, monotonic, spinner):
    press(spinner, monotonic, later=0)
    assert spinner._dropdown_open is True and spinner._dropdown.parent is not None
    accepted = spinner._last_touch_ts
    press(spinner, monotonic, later=0.1)
    assert spinner._last_touch_ts == accepted and spinner._dropdown_open is True
    press(spinner, monotonic, later=0.1)
    assert spinner._last_touch_ts == pytest.approx(accepted + 0.2)
    monotonic.step(DISMISS)
    assert spinner._dropdown_open is False and spinner._dropdown.parent is None
    press(spinner, monotonic)
    assert spinner._dropdown_open is True


def test_debounce_ignores_the_wall_clock(ws, monotonic, spinner):
    # The wall clock of the fixture never moves: releases are still told apart.
    press(spinner, monotonic)
    assert spinner._dropdown_open is True
    press(spinner, monotonic)
    monotonic.step(DISMISS)
    assert spinner._dropdown_open is False


def test_picking_a_row(ws, monotonic, spinner):
    picked, watched = [], []
    spinner._on_select_callback = picked.append
    spinner.bind(text=lambda widget, value: watched.append(value))
    press(spinner, monotonic)
    rows(spinner)[1].dispatch("on_release")
    assert (spinner.text, spinner._sel_btn.text, picked, watched) == ("B", "B", ["B"], ["B"])
    monotonic.step(DISMISS)
    assert spinner._dropdown_open is False
    press(spinner, monotonic)
    rows(spinner)[1].dispatch("on_release")
    assert picked == ["B", "B"] and watched == ["B"]


def test_pick_takes_text_only(ws, spinner):
    with pytest.raises(TypeError, match="text"):
        spinner._pick(3)
    assert spinner.text == "A"


def test_callback_given_to_the_constructor(ws, monotonic, shown):
    picked = []
    spinner = shown(ws.StyledSpinner(values=["A", "B"], on_select_callback=picked.append))
    monotonic.step()
    spinner._pick("B")
    assert picked == ["B"]


def test_rows_take_the_width_of_each_opening(ws, monotonic, spinner):
    press(spinner, monotonic)
    assert spinner._dropdown.width == 240 and [row.width for row in rows(spinner)[:-1]] == [240] * 3
    assert all(row.size_hint_x is None for row in rows(spinner)[:-1])
    spinner.width = 300
    assert [row.width for row in rows(spinner)[:-1]] == [240] * 3
    press(spinner, monotonic)
    monotonic.step(DISMISS)
    press(spinner, monotonic)
    assert spinner._dropdown.width == 300 and [row.width for row in rows(spinner)[:-1]] == [300] * 3


def test_text_set_from_outside_opens_nothing(ws, spinner):
    spinner.text = "C"
    assert spinner._sel_btn.text == "C" and spinner._dropdown_open is False and spinner._dropdown.parent is None


def test_selected_colour(ws, spinner):
    spinner._sel_btn.use_accent = True
    spinner.set_selected_color((0.5, 0.1, 0.4, 1))
    assert spinner._sel_btn.use_accent is False
    assert list(spinner._sel_btn.bg_color_instr.rgba) == approx_colour([0.5, 0.1, 0.4, 1])


def test_panel_colours_given_before_the_rows_exist(ws, monotonic, shown):
    spinner = shown(ws.StyledSpinner(values=["A", "B"], size=(200, 50), pos=(50, 500)))
    spinner.set_panel_color([0.2, 0.4, 0.6, 1], "Dark")
    monotonic.step()
    press(spinner, monotonic)
    panel = spinner._dropdown
    assert list(panel._panel_bg_color.rgba) == approx_colour([0.2, 0.4, 0.6, 1])
    assert list(panel._panel_border_color.rgba) == approx_colour([0.5, 1.0, 1.0, 0.18])
    spinner.set_panel_border_color((1, 0, 0, 1))
    assert list(panel._panel_border_color.rgba) == [1, 0, 0, 1]
    spinner.values = ["C"]
    spinner.set_values(["D", "E"])
    assert panel._bg_rgba == approx_colour([0.2, 0.4, 0.6, 1]) and panel._border_rgba == [1, 0, 0, 1]
    spinner.set_panel_color([0.2, 0.4, 0.6, 1], "light")
    assert list(panel._panel_border_color.rgba) == approx_colour([0.11, 0.22, 0.33, 0.2])


@pytest.mark.parametrize("rgba, theme, error", [((0.2, 0.4, 0.6, 1), None, TypeError), ((0.2, 0.4), "Dark", ValueError)])
def test_bad_panel_colours_store_nothing(ws, spinner, rgba, theme, error):
    with pytest.raises(error):
        spinner.set_panel_color(rgba, theme)
    assert (spinner._pending_panel_bg, spinner._pending_panel_border) == (None, None)
    assert spinner._dropdown._bg_rgba == list(ws.SP_PANEL_BG)


def test_card_is_drawn_only_from_the_first_opening(ws, clock, shown):
    from kivy.uix.button import Button
    owner = shown(Button(size_hint=(None, None), pos=(100, 400)))
    panel = ws._RoundedDropDown()
    assert panel.auto_width is False and ws._RoundedDropDown(auto_width=True).auto_width is True
    colour = [0.2, 0.2, 0.3, 1]
    panel.set_panel_bg(colour)
    colour[0] = 1
    panel.container.size = (90, 90)
    assert card(panel) == [] and not hasattr(panel, "_panel_bg_color")
    for _ in range(2):
        panel.open(owner)
        clock.step()
        assert card(panel) == [getattr(panel, name) for name in (
            "_panel_shadow_color", "_panel_shadow_rect", "_panel_bg_color", "_panel_bg_rect", "_panel_border_color",
            "_panel_border_line")]
        panel.dismiss()
        clock.step(DISMISS)
    assert list(panel._panel_bg_color.rgba) == [0.2, 0.2, 0.3, 1]
    assert list(panel._panel_border_color.rgba) == approx_colour(ws.SP_PANEL_BORDER)
    assert list(panel._panel_shadow_color.rgba) == [0, 0, 0, 0.5] and panel._panel_border_line.width == dp(1)
    panel.set_panel_border((0.9, 0.9, 0.9, 0.5))
    assert list(panel._panel_border_color.rgba) == [0.9, 0.9, 0.9, 0.5] and panel._border_rgba == [0.9, 0.9, 0.9, 0.5]


def test_card_follows_the_list(ws, monotonic, spinner):
    press(spinner, monotonic)
    monotonic.step()
    panel = spinner._dropdown
    container = panel.container
    before = tuple(panel._panel_bg_rect.size)
    assert before == tuple(container.size) and before[1] == 3 * dp(48) + dp(6)
    panel.add_widget(ws.RoundedButtonImg(text="D", size_hint=(None, None), size=(180, dp(48))))
    monotonic.step()
    assert tuple(panel._panel_bg_rect.size) == tuple(container.size) and container.height == before[1] + dp(48)
    container.pos = (100, 200)
    container.size = (180, 300)
    assert tuple(panel._panel_shadow_rect.pos) == (100 + dp(4), 200 - dp(4))
    assert tuple(panel._panel_shadow_rect.size) == (180, 300)
    assert tuple(panel._panel_bg_rect.pos) == (100, 200) and tuple(panel._panel_bg_rect.size) == (180, 300)
    assert [list(r) for r in panel._panel_bg_rect.radius] == [[dp(14), dp(14)]] * 4
