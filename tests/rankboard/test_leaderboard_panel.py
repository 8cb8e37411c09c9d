"""LeaderBoardPanel: tabs built when first shown, each filled by its own scheduled fill,
entries read into the rows' kinds, the theme on every built tab, row heights and closing."""
import pytest

from support.kivy_env import finish_fill
from widgetset.helpers import approx_colour

COLOURS = {"btn_bg_color": [0.2, 0.3, 0.5, 1], "btn_text_color": [0.9, 0.9, 0.9, 1]}


def entries(count, **extra):
    return [{"rank": i + 1, "player": f"P{i + 1}", "level": 3, "score": str(100 - i), **extra} for i in range(count)]


def shown_rows(grid):
    return list(reversed(grid.children))


@pytest.fixture
def board(rb, clock):
    """board(lst_players, **options): a panel whose first fill has run to its end."""
    def make(lst_players=None, fill=True, **options):
        panel = rb.LeaderBoardPanel(lst_players=lst_players if lst_players is not None else {}, **COLOURS, **options)
        if fill:
            clock.step(0.1)
            finish_fill(clock, panel)
        return panel
    yield make
    clock.step(0.1)


@pytest.mark.parametrize("language, tabs, columns, close", [
    ("CHN", ["总体排名", "每月排名", "每周排名"], ["排名", "玩家", "等级", "积分", "状态"], "关闭"),
    ("ENG", ["All time", "Monthly", "Weekly"], ["Rank", "Player", "Level", "Score", "Status"], "Close"),
    ("chn", ["All time", "Monthly", "Weekly"], ["Rank", "Player", "Level", "Score", "Status"], "Close"),
])
def test_texts_by_language(board, language, tabs, columns, close):
    panel = board(language=language, fill=False)
    assert [b.text for b in panel.custom_tabs.tab_buttons] == tabs
    assert [label.text for label in reversed(panel.header.children)] == columns
    assert panel.btn_close.text == close


def test_tab_zero_is_built_once_and_filled_a_tenth_of_a_second_later(board, clock):
    panel = board({"all": entries(3)}, fill=False)
    assert (list(panel._built_tabs), panel.num_shown, shown_rows(panel.grid)) == ([0], [None, None, None], [])
    assert panel.info_label.text == ""
    clock.step(0.1)
    assert [r.player for r in shown_rows(panel.grid)] == ["P1", "P2", "P3"]
    assert (panel.num_shown, panel.info_label.text) == ([3, None, None], "Showing 3 records")


def test_rows_alternate_mark_the_player_and_stop_at_the_cap(board):
    players = {"all": entries(25, user_id=0)}
    players["all"][1].update(user_id=42, status="Offline", player="Lin")
    panel = board(players, num_to_show=10, my_user_id=42, language="CHN")
    rows = shown_rows(panel.grid)
    assert [r.player for r in rows][:3] == ["P1", "Lin (Me)", "P3"] and len(rows) == 10
    assert [r._alt for r in rows[:4]] == [False, True, False, True]
    me = rows[1]
    assert (me.is_me, me.status, me._bg_color.rgba) == (True, "Online", approx_colour(me.me_bg))
    assert panel.info_label.text == "显示 10 条记录"


# A server names num_to_show; every row is built and drawn on the UI thread.
@pytest.mark.parametrize("num_to_show, shown", [(10 ** 6, 100), (10 ** 400, 100), (100, 100), (99, 99),
                                                (2.5, 3), (-5, 0), (float("nan"), 0), (None, 0)],
                         ids=["a million", "10**400", "100", "99", "2.5", "negative", "nan", "none"])
def test_a_tab_shows_at_most_a_hundred_rows_whatever_it_is_asked(board, num_to_show, shown):
    panel = board({"all": entries(5000)}, num_to_show=num_to_show)
    assert [r.player for r in shown_rows(panel.grid)] == [f"P{i + 1}" for i in range(shown)]
    assert panel.info_label.text == f"Showing {shown} records"


@pytest.mark.parametrize("my_user_id, entry_id, is_me", [(42, 42, True), (42, "42", False), (None, None, False),
                                                         ("42", "42", True)])
def test_the_players_own_entry_by_plain_equality(board, my_user_id, entry_id, is_me):
    entry = {"rank": 1, "player": "Lin", "level": 1, "score": "9"}
    if entry_id is not None:
        entry["user_id"] = entry_id
    panel = board({"all": [entry, {"rank": 2, "player": "Bo", "level": 1, "score": "8"}]}, my_user_id=my_user_id)
    assert [r.is_me for r in shown_rows(panel.grid)] == [is_me, False]


@pytest.mark.parametrize("entry, rank, player, level, score, status", [
    ({"rank": 1, "player": "A", "level": 2, "score": 1234}, "[color=FFD700]1[/color]", "A", "2", "1234",
     "[color=AAAAAA]Offline[/color]"),
    ({"rank": "2", "player": 7, "level": "4.0", "score": 12.5, "status": "online"}, "[color=C0C0C0]2[/color]", "7",
     "4.0", "12.5", "[color=00FF88]Online[/color]"),
    ({"rank": "first", "level": None, "score": None, "status": None}, "0", "", "0", "",
     "[color=AAAAAA]Offline[/color]"),
    ("not a record", "0", "", "0", "", "[color=AAAAAA]Offline[/color]"),
    # The server's texts cut to what a cell holds: a name to 20 code points, a score to 8.
    ({"rank": 4, "player": "😀" * 5000, "level": 1, "score": "9" * 5000}, "4", "😀" * 19 + "…", "1", "9999999…",
     "[color=AAAAAA]Offline[/color]"),
])
def test_entries_take_the_rows_kinds(board, entry, rank, player, level, score, status):
    (row,) = shown_rows(board({"all": [entry]}).grid)
    cells = (row._lbl_rank, row._lbl_player, row._lbl_level, row._lbl_score, row._lbl_status)
    assert [c.text for c in cells] == [rank, player, level, score, status]


def test_the_players_own_long_name_keeps_its_mark(board):
    panel = board({"all": [{"rank": 1, "player": "W" * 5000, "level": 1, "score": "9", "user_id": 42}]},
                  my_user_id=42)
    (row,) = shown_rows(panel.grid)
    assert row._lbl_player.text == "W" * 19 + "… (Me)"


@pytest.mark.parametrize("lst_players, info, num_shown", [
    ({}, "No data yet.", None),
    (["not", "a", "record"], "No data yet.", None),
    ({"monthly": entries(2)}, "Showing 0 records", 0),
    ({"all": "not a list"}, "Showing 0 records", 0),
    ({"all": []}, "Showing 0 records", 0),
])
def test_missing_or_unreadable_data_reads_as_empty(board, lst_players, info, num_shown):
    panel = board(lst_players)
    assert (shown_rows(panel.grid), panel.info_label.text, panel.num_shown[0]) == ([], info, num_shown)


def test_a_refresh_always_ends_with_the_theme(board):
    panel = board({"all": [{"rank": 1, "player": "A", "level": 1, "score": "1"}]})
    panel.font_sp = 20
    panel.lst_players = {"all": [object()]}
    panel.refresh_all()
    (row,) = shown_rows(panel.grid)
    assert row._lbl_player.font_size == 20 and panel.info_label.text == "Showing 1 records"


def test_tabs_built_within_a_tenth_of_a_second_are_each_filled_with_their_own_rows(board, clock):
    panel = board({"all": entries(3), "monthly": entries(2), "weekly": entries(1)}, fill=False)
    panel.custom_tabs.select_tab(1)
    clock.step(0.05)
    panel.custom_tabs.select_tab(2)
    assert panel.info_label.text == ""
    clock.step(0.05)
    assert panel.info_label.text == ""  # tabs 0 and 1 are not shown: they fill when they are
    clock.step(0.05)
    grids = [panel._built_tabs[i].grid for i in range(3)]
    assert [len(g.children) for g in grids] == [0, 0, 1]
    assert (panel.num_shown, panel.info_label.text) == ([None, None, 1], "Showing 1 records")
    for index, players in ((0, ["P1", "P2", "P3"]), (1, ["P1", "P2"])):
        panel.custom_tabs.select_tab(index)
        assert [r.player for r in shown_rows(grids[index])] == players
        assert panel.info_label.text == f"Showing {len(players)} records"
    assert (panel.num_shown, panel.tab_index) == ([3, 2, 1], 2)


def test_a_tab_shown_again_before_its_fill_keeps_the_line_until_the_fill(board, clock):
    panel = board({"all": entries(3), "monthly": entries(2)})
    panel.custom_tabs.select_tab(1)
    panel.custom_tabs.select_tab(0)
    assert panel.info_label.text == "Showing 3 records"
    panel.custom_tabs.select_tab(1)
    assert "None" not in panel.info_label.text
    clock.step(0.1)
    assert panel.info_label.text == "Showing 2 records"


def test_theme_reaches_every_built_tab(board, clock):
    panel = board({"all": entries(2), "monthly": entries(2)})
    panel.custom_tabs.select_tab(1)
    clock.step(0.1)
    panel.font_sp, panel.text_color, panel.list_bg_color = 20, [1, 0, 0, 1], [0, 0, 1, 1]
    panel.apply_theme()
    for tab in panel._built_tabs.values():
        assert {label.font_size for label in tab.header.children} == {20}
        assert tab._list_bg_color_instr.rgba == approx_colour([0, 0, 1, 1])
        assert tab.btn_close.font_size == pytest.approx(24)
        assert all(r._lbl_player.color == approx_colour([1, 0, 0, 1]) for r in tab.grid.children)
    assert [b.font_size for b in panel.custom_tabs.tab_buttons] == pytest.approx([24] * 3)
    assert panel.info_label.color == approx_colour(COLOURS["btn_text_color"])


def test_row_heights_follow_the_info_line(board):
    panel = board({"all": entries(2)})
    panel.info_label.height = 40
    panel.apply_theme()
    assert [r.height for r in panel.grid.children] == pytest.approx([36, 36])
    assert panel.custom_tabs.tab_header_bar.height == pytest.approx(36)
    panel.info_label.height = 50
    assert [r.height for r in panel.grid.children] == [50, 50]
    assert panel.custom_tabs.tab_header_bar.height == pytest.approx(45)


def test_the_tab_buttons_keep_their_height_once_the_panel_is_laid_out(board, on_window, clock):
    from kivy.uix.floatlayout import FloatLayout
    parent = on_window(FloatLayout(size=(800, 600)))
    panel = board({"all": entries(100)}, num_to_show=100, size_hint=(0.6, 0.85))
    parent.add_widget(panel)
    clock.step(0.1, frames=3)
    assert panel.info_label.height > 20
    assert panel.custom_tabs.tab_header_bar.height == pytest.approx(panel.info_label.height * 0.9)


@pytest.mark.parametrize("language, text", [("ENG", "Panel closed."), ("CHN", "面板已关闭。"), ("eng", "面板已关闭。")])
def test_close(board, on_window, clock, language, text):
    from kivy.uix.floatlayout import FloatLayout
    from kivy.uix.label import Label
    parent = on_window(FloatLayout())
    parent.message_label = Label()
    panel = board({"all": entries(1), "monthly": entries(1)}, language=language)
    parent.add_widget(panel)
    panel.custom_tabs.select_tab(1)
    clock.step(0.1)
    panel._built_tabs[0].btn_close.dispatch("on_release")
    assert (parent.message_label.text, panel.parent) == (text, None)
    parent.message_label.text = ""
    panel.close_panel()
    assert parent.message_label.text == ""


def test_constructor_settings(rb, board):
    panel = board(fill=False, size_hint=(0.2, 0.2), orientation="horizontal", bg_color=[0, 1, 0, 1])
    assert (tuple(panel.size_hint), panel.orientation, panel.num_to_show, panel.language) == ((1, 1), "vertical", 10, "ENG")
    assert panel._bg_color_instr.rgba == approx_colour([0, 1, 0, 1])
    positional = rb.LeaderBoardPanel({"all": entries(1)}, 5, "CHN", 7, *COLOURS.values())
    assert (positional.num_to_show, positional.language, positional.my_user_id) == (5, "CHN", 7)


def test_a_closed_panel_is_freed(board, on_window, clock):
    from kivy.uix.floatlayout import FloatLayout
    from kivy.uix.label import Label

    from support.kivy_env import collected
    parent = on_window(FloatLayout())
    parent.message_label = Label()

    def opened_and_closed():
        panel = board({"all": entries(3), "monthly": entries(2)})
        parent.add_widget(panel)
        panel.custom_tabs.select_tab(1)
        clock.step(0.1)
        panel.refresh_all()
        panel.close_panel()
        clock.step(0.1, frames=2)  # what the clock still holds for the widgets runs
        return panel
    assert collected(opened_and_closed)


def arrived(grid):
    """The rows of a tab's grid so far, top to bottom; none comes after a place still held for one
    to come."""
    children = shown_rows(grid)
    built = [child for child in children if hasattr(child, "player")]
    assert children[:len(built)] == built
    return built


def test_a_tab_fills_a_slice_per_frame_in_order_each_row_styled_as_it_comes(board, clock):
    panel = board({"all": entries(100)}, num_to_show=100, language="CHN", fill=False)
    panel.font_sp, panel.text_color = 20, [1, 0, 0, 1]
    clock.step(0.1)
    so_far = arrived(panel.grid)
    assert 0 < len(so_far) < 100 and len(panel.grid.children) == 100  # the first slice; the rest hold places
    assert (panel.num_shown, panel.info_label.text) == ([100, None, None], "显示 100 条记录")
    while not panel._fill.stopped:
        clock.step()
        now = arrived(panel.grid)
        assert len(now) > len(so_far) and [r.player for r in now] == [f"P{i + 1}" for i in range(len(now))]
        for position, row in enumerate(now[len(so_far):], start=len(so_far)):
            assert row._alt == (position % 2 == 1)
            assert {(cell.font_size, tuple(cell.color)) for cell in row.children} == {(20, (1, 0, 0, 1))}
            assert row.height == pytest.approx(panel.info_label.height * 0.9)
        so_far = now
    assert len(so_far) == 100 and panel.info_label.text == "显示 100 条记录"


def test_a_tab_change_during_a_fill_stops_it_and_the_tab_fills_again_when_shown(board, clock):
    panel = board({"all": entries(100), "monthly": entries(30)}, num_to_show=100, fill=False)
    clock.step(0.1)
    clock.step()
    panel.custom_tabs.select_tab(1)
    clock.step(frames=10)
    cut_short = arrived(panel._built_tabs[0].grid)
    assert len(cut_short) < 100 and len(panel._built_tabs[0].grid.children) == len(cut_short)
    clock.step(0.1)
    finish_fill(clock, panel)
    assert len(arrived(panel._built_tabs[1].grid)) == 30 and panel.info_label.text == "Showing 30 records"
    panel.custom_tabs.select_tab(0)
    assert panel.info_label.text == "Showing 100 records"
    finish_fill(clock, panel)
    assert [r.player for r in arrived(panel._built_tabs[0].grid)] == [f"P{i + 1}" for i in range(100)]
    assert len(panel._built_tabs[1].grid.children) == 30
    panel.custom_tabs.select_tab(1)
    assert panel.info_label.text == "Showing 30 records" and panel._fill.stopped


def test_a_refresh_during_a_fill_leaves_one_list(board, clock):
    panel = board({"all": entries(100)}, num_to_show=100, fill=False)
    clock.step(0.1)
    clock.step()
    panel.refresh_all()
    finish_fill(clock, panel)
    clock.step(frames=3)
    assert [r.player for r in shown_rows(panel.grid)] == [f"P{i + 1}" for i in range(100)]


def test_a_panel_closed_during_a_fill_gets_no_more_rows(board, clock, on_window):
    from kivy.uix.floatlayout import FloatLayout
    from kivy.uix.label import Label
    parent = on_window(FloatLayout())
    parent.message_label = Label()
    panel = board({"all": entries(100)}, num_to_show=100, fill=False)
    parent.add_widget(panel)
    clock.step(0.1)
    clock.step()
    at_closing = arrived(panel.grid)
    panel.btn_close.dispatch("on_release")
    clock.step(frames=10)
    assert panel.parent is None and shown_rows(panel.grid) == at_closing
