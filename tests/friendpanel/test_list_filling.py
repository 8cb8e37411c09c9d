"""The panel's list fills a slice of rows per frame: the first rows at once, every row in order
and styled as it comes; a new refresh, a table listing or the panel leaving the screen stops a
fill, so no row of it comes after."""
import pytest

from friendpanel.conftest import COLOURS, rows
from support.friends_lists import ListedFriends
from support.threads import wait_for_background_calls
from widgetset.helpers import approx_colour

THEME = {"font_sp": 20, "text_color": [1, 0.5, 0, 1], "row_bg_color": [0, 0, 0.5, 1],
         "dot_online_color": [0, 0, 1, 1], "dot_offline_color": [1, 0, 1, 1],
         "table_online_color": [0, 1, 1, 1], "table_offline_color": [0.5, 0.5, 0, 1]}


def person(n, tag):
    return {"id": n, "nickname": f"{tag}{n}", "email": f"{tag.lower()}{n}@example.com", "current_level": 2}


class Lists(ListedFriends):
    """The friends service's answers: `friends` friends, as many incoming and outgoing requests,
    and `tables` open tables, every name starting with `tag`."""

    def __init__(self, friends=0, tables=0, tag="F"):
        super().__init__(
            friends=[{**person(n, tag), "online": n % 2 == 0, "in_table": n % 3 == 0} for n in range(1, friends + 1)],
            inbox=[{"id": n, "from_user": person(100 + n, "In" + tag)} for n in range(1, friends + 1)],
            outbox=[{"id": 50 + n, "to_user": person(200 + n, "Out" + tag)} for n in range(1, friends + 1)],
            tables={f"{tag}t{n}": {"host_id": n, "host_nickname": f"Host{tag}{n}", "host_email": ""}
                    for n in range(1, tables + 1)})

    def expected(self):
        """(kind, name) of every row a refresh lists."""
        return ([("friend", r["nickname"]) for r in self.friends]
                + [("inbox", r["from_user"]["nickname"]) for r in self.inbox]
                + [("outbox", r["to_user"]["nickname"]) for r in self.outbox])

    def expected_tables(self):
        return [("table", f"Table host: {t['host_nickname']} ") for t in self.tables.values()]


def shown(panel):
    """(kind, name) of the rows of the list so far, top to bottom. Rows come in order: none
    comes after a place still held for one to come."""
    children = rows(panel)
    built = [child for child in children if hasattr(child, "bind_data")]
    assert children[:len(built)] == built
    return [(row.kind, row.nickname) if hasattr(row, "kind") else ("table", row.name_label.text) for row in built]


def filling(panel):
    return not panel._fill.stopped


@pytest.fixture
def open_panel(fp, clock, on_window):
    """open_panel(lists): a panel on the window over `lists`, laid out, its first refresh (of
    nothing) done."""
    def make(lists, language="ENG"):
        panel = on_window(fp.FriendsPanel(service=Lists(), language=language, my_nickname="Ada", **COLOURS))
        clock.step(0.1, frames=3)
        panel.service = lists
        return panel
    return make


def assert_styled(panel, row):
    from QuorvCode.friendpanel import FriendRow
    assert row.height == pytest.approx(panel.top_bar.height * 1.2)
    assert row._bg_color_instr.rgba == approx_colour(THEME["row_bg_color"])
    assert (row.name_label.font_size, row.name_label.color) == (20, approx_colour(THEME["text_color"]))
    if isinstance(row, FriendRow):
        assert row.dot.color == approx_colour(THEME["dot_online_color" if row.online else "dot_offline_color"])
        assert row.table.color == approx_colour(THEME["table_online_color" if row.in_table else "table_offline_color"])
    else:
        assert row.btn_join_table.font_size == pytest.approx(24)


@pytest.mark.parametrize("listing, info", [("refresh", "Loaded 60 records"), ("tables", "Tables with Available Seats")])
def test_rows_come_a_slice_per_frame_in_order_each_styled_as_it_comes(open_panel, clock, filled, listing, info):
    lists = Lists(friends=20, tables=20)
    panel = open_panel(lists)
    for name, value in THEME.items():
        setattr(panel, name, value)
    panel.apply_theme()
    panel.refresh_all()
    if listing == "tables":
        filled(panel)
        panel.select_table()
    else:
        wait_for_background_calls()
        clock.step()  # the frame that takes the answer
    expected = lists.expected() if listing == "refresh" else lists.expected_tables()
    so_far = shown(panel)
    assert 0 < len(so_far) < len(expected) and panel.info_label.text == info  # the first slice, at once
    assert len(panel.grid.children) == len(expected)  # every row still to come holds its place
    while filling(panel):
        clock.step()
        now = shown(panel)
        assert len(now) > len(so_far) and now == expected[:len(now)]
        for row in rows(panel)[len(so_far):len(now)]:
            assert_styled(panel, row)
        so_far = now
    assert so_far == expected and panel.info_label.text == info


def test_a_friend_ticked_before_a_refresh_comes_ticked_in_a_later_slice_and_the_count_line_stays(open_panel, filled):
    panel = open_panel(Lists(friends=20))
    panel.together(True, 10, "F10")
    panel.refresh_all()
    filled(panel)
    assert [row.user_id for row in rows(panel)[:20] if row.ckb_together.active] == [10]
    assert (dict(panel.together_list), panel.info_label.text) == ({10: "F10"}, "Loaded 60 records")


def refresh_with_others(panel):
    panel.service = Lists(friends=2, tables=3, tag="G")
    panel.refresh_all()
    return panel.service.expected()


def list_tables(panel):
    expected = Lists(tables=20).expected_tables()
    panel.select_table()
    return expected


@pytest.mark.parametrize("first", ["refresh", "tables"])
@pytest.mark.parametrize("then", [refresh_with_others, list_tables], ids=["refresh", "tables"])
def test_a_refresh_or_a_table_listing_during_a_fill_leaves_only_its_own_rows(open_panel, clock, filled, first, then):
    panel = open_panel(Lists(friends=20, tables=20))
    panel.refresh_all()
    if first == "tables":
        filled(panel)
        panel.select_table()
    clock.step()
    assert filling(panel)
    expected = then(panel)
    filled(panel)
    clock.step(frames=3)
    assert shown(panel) == expected and len(panel.grid.children) == len(expected)


def join_the_first_table(panel):
    rows(panel)[0].btn_join_table.dispatch("on_release")


@pytest.mark.parametrize("listing, leave", [("refresh", lambda panel: panel.close_panel()),
                                            ("tables", join_the_first_table)], ids=["closed", "table joined"])
def test_a_panel_leaving_the_screen_during_a_fill_gets_no_more_rows(open_panel, table_widget, clock, filled, listing,
                                                                    leave):
    widget = table_widget()
    panel = open_panel(Lists(friends=20, tables=20))
    panel.parent.remove_widget(panel)
    widget.add_widget(panel)
    panel.refresh_all()
    if listing == "tables":
        filled(panel)
        panel.select_table()
    clock.step()
    at_leaving = shown(panel)
    leave(panel)
    clock.step(frames=10)
    assert panel.parent is None and shown(panel) == at_leaving and len(panel.grid.children) == len(at_leaving)
