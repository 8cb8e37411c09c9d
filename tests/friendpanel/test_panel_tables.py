"""Handing a table to the game table widget, listing open tables, and closing the panel."""
import pytest

from friendpanel.conftest import rows
from support.gameserver.world import Table


@pytest.fixture
def open_tables(game_server, players):
    world = game_server.world
    players["Bo"].progress["current_title_level"] = 6
    for table_id, host in (("t3", "Bo"), ("t1", "Cy"), ("t2", "Dee")):
        world.tables[table_id] = Table(table_id, players[host].user_id, seats={players[host].user_id: 0},
                                       playing=host == "Cy")
    return world.tables


def attached(make_panel, table_widget, language="ENG", **parent):
    panel = make_panel(language)
    widget = table_widget(**parent)
    widget.add_widget(panel)
    return panel, widget


@pytest.mark.parametrize("language, text", [("ENG", "Please select at least one friend to play together."),
                                            ("CHN", "请至少选择一个好友一起玩。")])
def test_create_table_needs_a_ticked_friend(make_panel, table_widget, language, text):
    panel, widget = attached(make_panel, table_widget, language)
    panel.create_table()
    assert panel.info_label.text == text and panel.parent is widget and widget.calls == []


def test_create_table_hands_the_ticked_friends_over_and_leaves(make_panel, table_widget, game_server, players):
    game_server.world.befriend(players["Ada"], players["Bo"])
    panel, widget = attached(make_panel, table_widget)
    rows(panel)[0].ckb_together.active = True
    panel.create_table()
    assert widget.calls == [("create", {players["Bo"].user_id: "Bo"})] and panel.parent is None


def test_create_table_invites_only_ticked_friends_the_last_refresh_still_shows(make_panel, filled, table_widget,
                                                                               client_for, game_server, players):
    """Twenty friends fill the shown rows; a friend added before them pushes the last one, ticked,
    out of sight at the next refresh: it is no longer chosen, and the table invites the rest."""
    world = game_server.world
    ada, newcomer = players["Ada"], players["Bo"]
    more = [game_server.add_account(f"f{n}@example.com", "correct horse", nickname=f"F{n}") for n in range(17)]
    for friend in (players["Cy"], players["Dee"], players["Eve"], *more):
        world.befriend(ada, friend)
    panel, _ = attached(make_panel, table_widget, create_table_callback=client_for(ada).create_game_table)
    first, last = rows(panel)[0], rows(panel)[19]
    assert (first.nickname, last.nickname) == ("Cy", "F16")
    first.ckb_together.active = last.ckb_together.active = True
    world.befriend(newcomer, ada)  # sorted first by the server
    panel.refresh_all()
    filled(panel)
    assert [row.nickname for row in rows(panel)[:20]] == ["Bo", "Cy", "Dee", "Eve", *(f"F{n}" for n in range(16))]
    panel.create_table()
    [created] = game_server.requests_to("/table/create/")
    assert created.json() == {"together_list": {str(first.user_id): "Cy"}}
    assert panel.parent is None and dict(panel.together_list) == {first.user_id: "Cy"}


@pytest.mark.parametrize("callback", [None, "not callable"])
@pytest.mark.parametrize("language, text", [("ENG", "Failed to create table. Please try again later."),
                                            ("CHN", "创建牌桌失败。请稍后再试。")])
def test_create_table_without_a_usable_entry_point(make_panel, table_widget, callback, language, text):
    panel, widget = attached(make_panel, table_widget, language, create_table_callback=callback)
    panel.together(True, 5, "Bo")
    panel.create_table()
    assert widget.message_label.text == text and panel.parent is None


@pytest.mark.parametrize("callback, calls, text", [
    ("recording", [("join", "t9")], ""),
    (None, [], "Failed to join table. Please try again later."),
    (3, [], "Failed to join table. Please try again later."),
])
def test_join_table(make_panel, table_widget, callback, calls, text):
    attributes = {} if callback == "recording" else {"join_table_callback": callback}
    panel, widget = attached(make_panel, table_widget, **attributes)
    panel.join_table(None)
    panel.join_table()
    assert panel.parent is widget
    panel.join_table("t9")
    assert (widget.calls, widget.message_label.text, panel.parent) == (calls, text, None)


def test_a_detached_panel_hands_nothing_over(make_panel, table_widget):
    panel = make_panel()
    panel.together(True, 5, "Bo")
    for action in (panel.create_table, lambda: panel.join_table("t1"), panel.close_panel):
        action()
    assert panel.parent is None
    panel.together_list.clear()
    panel.create_table()
    assert panel.info_label.text == "Please select at least one friend to play together."


@pytest.mark.parametrize("language, text", [("ENG", "Friends panel closed."), ("CHN", "好友面板已关闭。"),
                                            ("eng", "好友面板已关闭。")])
def test_close(make_panel, table_widget, language, text):
    panel, widget = attached(make_panel, table_widget, language)
    panel.btn_close.dispatch("on_release")
    assert (widget.message_label.text, panel.parent) == (text, None)
    widget.message_label.text = ""
    panel.close_panel()
    assert widget.message_label.text == ""


def test_select_table_lists_the_open_tables_once(make_panel, filled, open_tables, players, game_server):
    game_server.world.befriend(players["Ada"], players["Eve"])
    panel = make_panel()
    for _ in range(2):
        panel.select_table()
        filled(panel)
        assert [r.table_id for r in rows(panel)] == ["t3", "t1", "t2"]
    assert panel.info_label.text == "Tables with Available Seats"
    bo_table, cy_table, _ = rows(panel)
    assert (bo_table.name_label.text, bo_table.title_label.text) == ("Table host: Bo ", "Host title: Master I ")
    assert cy_table.status_label.text == "Table status: Started"
    assert all(r.controller is panel and r.height == pytest.approx(panel.top_bar.height * 1.2) for r in rows(panel))
    panel.refresh_all()
    filled(panel)
    assert [type(r).__name__ for r in rows(panel)] == ["FriendRow"]


def test_select_table_joins_and_adds_the_host(make_panel, filled, table_widget, open_tables, players, game_server):
    panel, widget = attached(make_panel, table_widget, "CHN")
    panel.select_table()
    filled(panel)
    assert panel.info_label.text == "可选择加入的牌桌"
    rows(panel)[0].btn_add_friend.dispatch("on_release")
    filled(panel)
    assert panel.info_label.text == "已发送请求给 bo@example.com"
    panel.select_table()
    filled(panel)
    rows(panel)[1].btn_join_table.dispatch("on_release")
    assert widget.calls == [("join", "t1")] and panel.parent is None


@pytest.mark.parametrize("language, text", [("ENG", "No available tables to join yet."),
                                            ("CHN", "暂时没有可以加入的牌桌。")])
def test_select_table_without_tables(make_panel, game_server, players, language, text):
    game_server.world.befriend(players["Ada"], players["Bo"])
    panel = make_panel(language)
    panel.select_table()
    assert (rows(panel), panel.info_label.text) == ([], text)


def test_table_records_missing_fields_or_out_of_range_levels(make_panel, filled, game_server):
    game_server.script("GET", "/friends/", json={"friends": [], "tables": {
        "a": {}, "b": {"host_title_level": 40, "host_nickname": None}, "c": {"host_title_level": 2.5},
        "d": {"host_title_level": 10 ** 400}, "e": {"host_title_level": -(10 ** 400)}}})
    panel = make_panel()
    panel.select_table()
    filled(panel)
    a, b, c, d, e = rows(panel)
    assert (a.table_status, a.host_id, a.host_title_level, a.title_label.text) == ("waiting", 1, 1, "Host title: Novice ")
    assert (b.title_label.text, b.name_label.text) == ("Host title: Grand Master ", "Table host: Player  ")
    assert c.title_label.text == "Host title: Beginner "
    assert (d.title_label.text, e.title_label.text) == ("Host title: Grand Master ", "Host title: Novice ")
