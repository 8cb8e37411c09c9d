"""FriendsPanel's frame: texts, bands, the six buttons, backgrounds, theme and row heights."""
import pytest

from friendpanel.conftest import COLOURS, rows
from widgetset.helpers import approx_colour

LABELS = ("btn_send", "btn_refer", "btn_refresh", "btn_create_table", "btn_select_table", "btn_close")


@pytest.mark.parametrize("language, hint, labels", [
    ("CHN", "电子邮件", ["添加好友", "介绍游戏", "刷新列表", "创建牌桌", "选择牌桌", "关闭"]),
    ("ENG", "Email", ["Add Friend", "Refer Game", "Refresh List", "Create Table", "Select Table", "Close"]),
    ("zh", "Email", ["Add Friend", "Refer Game", "Refresh List", "Create Table", "Select Table", "Close"]),
])
def test_texts_by_language(make_panel, language, hint, labels):
    panel = make_panel(language, refresh=False)
    assert panel.email_input.hint_text == hint
    assert [getattr(panel, name).text for name in LABELS] == labels


def test_the_list_fills_a_tenth_of_a_second_after_construction(make_panel, filled, game_server, players, clock):
    game_server.world.befriend(players["Ada"], players["Bo"])
    panel = make_panel(refresh=False)
    assert (rows(panel), panel.info_label.text) == ([], "")
    clock.step(0.05)
    assert (rows(panel), panel.info_label.text) == ([], "")
    clock.step(0.05)
    assert panel.info_label.text == "Loading..."  # the load has gone to the panel's worker
    filled(panel)
    assert [r.nickname for r in rows(panel)] == ["Bo"] and panel.info_label.text == "Loaded 1 records"


def test_bands_and_bars(make_panel, fp):
    panel = make_panel(refresh=False, size_hint=(0.3, 0.3), orientation="horizontal")
    assert (tuple(panel.size_hint), panel.orientation) == ((1, 1), "vertical")
    assert panel.children[::-1] == [panel.top_bar, panel.info_label, panel.list_container, panel.bottom_bar]
    assert [w.size_hint_y for w in panel.children[::-1]] == [0.1, 0.08, 0.7, 0.1]
    assert [w.size_hint_x for w in panel.top_bar.children[::-1]] == [0.4, 0.2, 0.2, 0.2]
    assert [w.size_hint_x for w in panel.bottom_bar.children[::-1]] == [0.35, 0.35, 0.3]
    assert panel.bottom_bar.size_hint_x == 0.5 and panel.bottom_bar.pos_hint == {"center_x": 0.5, "center_y": 0.5}
    panel.bottom_bar_ratio, panel.top_bar_ratio = 0.3, 0.2
    panel.apply_theme()
    assert (panel.bottom_bar.size_hint_y, panel.top_bar.size_hint_y) == (0.1, 0.2)
    with pytest.raises(TypeError):
        fp.FriendsPanel(language="ENG", **COLOURS)


def test_theme_applies_only_through_apply_theme_except_the_background(make_panel, clock):
    panel = make_panel(refresh=False)
    panel.bg_color = [0.5, 0, 0, 1]
    assert panel._bg_color_instr.rgba == approx_colour([0.5, 0, 0, 1])
    panel.list_bg_color, panel.text_color, panel.font_sp, panel.info_bar_ratio = [0, 0.5, 0, 1], [1, 1, 0, 1], 20, 0.2
    assert panel._list_bg_color_instr.rgba != approx_colour([0, 0.5, 0, 1])
    assert (panel.info_label.font_size, panel.info_label.size_hint_y) == (14, 0.08)
    panel.apply_theme()
    assert panel._list_bg_color_instr.rgba == approx_colour([0, 0.5, 0, 1])
    assert panel.info_label.color == approx_colour([1, 1, 0, 1])
    assert (panel.info_label.font_size, panel.email_input.font_size, panel.info_label.size_hint_y) == (20, 18, 0.2)
    assert [getattr(panel, name).font_size for name in LABELS] == pytest.approx([24] * 6)


def test_font_name_is_taken_when_widgets_are_built(make_panel, filled, game_server, players, clock):
    game_server.world.befriend(players["Ada"], players["Bo"])
    panel = make_panel()
    panel.font_name = "NotoSansSC-Bold.ttf"
    panel.apply_theme()
    assert panel.info_label.font_name == "NotoSansSC-Regular.ttf"
    panel.refresh_all()
    filled(panel)
    assert rows(panel)[0].name_label.font_name == "NotoSansSC-Bold.ttf"


def test_rows_take_the_top_bars_height(make_panel, filled, game_server, players, on_window, clock):
    world = game_server.world
    for name in ("Bo", "Cy"):
        world.befriend(players["Ada"], players[name])
    panel = make_panel()
    panel.top_bar.height = 40
    panel.apply_theme()
    assert [r.height for r in rows(panel)] == pytest.approx([48, 48])
    panel.top_bar.height = 50
    assert [r.height for r in rows(panel)] == [50, 50]
    panel.refresh_all()
    filled(panel)  # frames run meanwhile, and the layout gives the top bar its height again
    assert [r.height for r in rows(panel)] == pytest.approx([panel.top_bar.height * 1.2] * 2)


def test_set_info_replaces_the_whole_line(make_panel):
    panel = make_panel(refresh=False)
    for text, shown in (("one", "one"), ("two", "two"), (None, ""), ("", ""), (0, "")):
        panel._set_info(text)
        assert panel.info_label.text == shown


def test_buttons_run_once_per_half_second_and_close_on_every_release(make_panel, monkeypatch, fp):
    panel = make_panel(refresh=False)
    calls = []
    for method in ("_on_send", "refer_friends", "refresh_all", "create_table", "select_table", "close_panel"):
        monkeypatch.setattr(panel, method, lambda *a, m=method: calls.append((m, a)))
    for name in LABELS:
        for _ in range(2):
            getattr(panel, name).dispatch("on_release")
    assert calls == [("_on_send", ()), ("refer_friends", ("ENG", "Ada")), ("refresh_all", ()), ("create_table", ()),
                     ("select_table", ()), ("close_panel", ()), ("close_panel", ())]


def test_backgrounds_follow_their_widgets(make_panel, on_window, clock):
    panel = on_window(make_panel(refresh=False))
    panel.size_hint, panel.pos, panel.size = (None, None), (10, 20), (600, 400)
    clock.step(frames=2)
    assert (tuple(panel._bg_rect.pos), tuple(panel._bg_rect.size)) == ((10, 20), (600, 400))
    container = panel.list_container
    assert [*panel._list_bg_rect.pos, *panel._list_bg_rect.size] == pytest.approx([*container.pos, *container.size])


@pytest.mark.parametrize("height", [360, 600, 1200])
def test_the_email_line_stays_inside_its_input_however_short_the_bar(make_panel, on_window, clock, height):
    panel = on_window(make_panel(refresh=False))
    panel.size_hint, panel.pos, panel.size = (None, None), (0, 0), (700, height)
    panel.email_input.text = "ada@example.com"
    clock.step(frames=3)
    field = panel.email_input.input
    top, bottom = field.padding[1], field.padding[3]
    assert top == pytest.approx(bottom)
    assert top + field.line_height + bottom <= field.height + 0.5, (field.padding, field.line_height, field.height)


def test_closed_panels_and_replaced_rows_are_freed(fp, make_panel, table_widget, game_server, players, clock):
    import gc
    import weakref

    from support.kivy_env import collected, let_go_of_the_last_text_input
    from support.threads import finish_background_calls
    game_server.world.befriend(players["Ada"], players["Bo"])
    parent = table_widget()

    def opened_and_closed():
        panel = make_panel()
        parent.add_widget(panel)
        rows(panel)[0].ckb_together.active = True
        panel.select_table()
        panel.refresh_all()
        panel.close_panel()
        finish_background_calls(clock.step)  # the load in flight ends, and drops its answer
        clock.step(0.1, frames=2)  # what the clock still holds for the widgets runs
        let_go_of_the_last_text_input()
        return panel
    assert collected(opened_and_closed)

    panel = make_panel()
    old_row = weakref.ref(rows(panel)[0])
    panel.refresh_all()
    finish_background_calls(clock.step)
    clock.step(0.1, frames=2)
    gc.collect()
    assert old_row() is None


@pytest.mark.parametrize("added_height, bar_drawn", [(40, False), (5000, True)])
def test_the_list_bar_fades_after_a_change_only_when_drawn(make_panel, on_window, clock, added_height, bar_drawn):
    from kivy.uix.widget import Widget
    panel = on_window(make_panel())
    clock.step(2.0)  # the bar at rest after the first fill
    scroll = panel.scroll
    colours = []
    scroll.bind(_bar_color=lambda _, colour: colours.append(list(colour)))
    panel.grid.add_widget(Widget(size_hint_y=None, height=added_height))
    for _ in range(75):
        clock.step(0.02)
    assert (scroll.viewport_size[1] > scroll.height) == bar_drawn
    assert colours[-1] == list(scroll.bar_inactive_color)
    # A bar that is drawn fades over frames; one that is not takes its resting colour at once,
    # so no frame is drawn for it.
    assert (len(colours) > 2) == bar_drawn


@pytest.mark.parametrize("steps_before_shrink", [5, 30])  # during the half-second wait, then during the fade
def test_a_list_that_shrinks_under_its_view_while_its_bar_fades_leaves_the_bar_at_rest(make_panel, on_window, clock,
                                                                                      steps_before_shrink):
    from kivy.uix.widget import Widget
    panel = on_window(make_panel())
    clock.step(2.0)
    scroll = panel.scroll
    tall = Widget(size_hint_y=None, height=5000)
    panel.grid.add_widget(tall)
    for _ in range(steps_before_shrink):
        clock.step(0.02)
    panel.grid.remove_widget(tall)
    for _ in range(75):
        clock.step(0.02)
    assert scroll.viewport_size[1] <= scroll.height
    assert list(scroll._bar_color) == list(scroll.bar_inactive_color)
    colours = []
    scroll.bind(_bar_color=lambda _, colour: colours.append(list(colour)))
    for _ in range(50):
        clock.step(0.02)
    assert colours == []
