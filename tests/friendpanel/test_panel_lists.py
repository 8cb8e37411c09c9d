"""The panel's list over the stand-in server: refresh with its failures and fallbacks, the
friend actions, and the choice of friends to play together."""
import pytest

from friendpanel.conftest import listed, rows
from support.gameserver.world import Table

HTML = {"body": b"<html>oops</html>", "headers": {"Content-Type": "text/html"}}


@pytest.fixture
def circle(game_server, players):
    """Ada's friends Bo and Cy, a request from Dee and one to Eve."""
    world = game_server.world
    ada = players["Ada"]
    world.befriend(ada, players["Bo"])
    world.befriend(players["Cy"], ada)
    return {"from_dee": world.request_friendship(players["Dee"], ada),
            "to_eve": world.request_friendship(ada, players["Eve"])}


def test_refresh_lists_friends_then_incoming_then_outgoing(make_panel, circle, players, game_server):
    game_server.world.tables["t1"] = Table("t1", players["Bo"].user_id, seats={players["Bo"].user_id: 0})
    panel = make_panel()
    assert listed(panel) == [("friend", "Bo (Level: 1)"), ("friend", "Cy (Level: 1)"),
                             ("inbox", "Dee (Level: 1)"), ("outbox", "Eve (Level: 1)")]
    assert panel.info_label.text == "Loaded 4 records"
    assert list(panel.friend_list) == [players["Bo"].user_id, players["Cy"].user_id]
    assert list(panel.table_available_list) == ["t1"]
    bo, cy, dee, eve = rows(panel)
    assert (bo.in_table, cy.in_table, dee.request_id, eve.request_id) == (
        True, False, circle["from_dee"].request_id, circle["to_eve"].request_id)
    assert all(row.controller is panel for row in rows(panel))


def test_count_line_in_chinese_and_for_an_empty_list(make_panel):
    assert make_panel("CHN").info_label.text == "已加载 0 行记录"
    assert make_panel().info_label.text == "Loaded 0 records"


@pytest.mark.parametrize("failing, shown, info", [
    # the loads that fail, the kinds still listed, the info line
    (("/friends/",), ["inbox", "outbox"], "No friends for you."),
    (("/friends/outbox/",), ["friend", "friend", "inbox"], "No friends for you."),
    (("/friends/", "/friends/inbox/", "/friends/outbox/"), [], "No friends for you."),
])
def test_a_failed_load_leaves_its_rows_out_and_keeps_the_rest(make_panel, filled, circle, game_server, failing,
                                                             shown, info):
    panel = make_panel()
    first_friends, first_tables = list(panel.friend_list), dict(panel.table_available_list)
    for path in failing:
        game_server.script("GET", path, status=503, json={"message": "No friends for you."})
    panel.refresh_all()
    filled(panel)
    assert [kind for kind, _ in listed(panel)] == shown and panel.info_label.text == info
    assert (list(panel.friend_list), dict(panel.table_available_list)) == (first_friends, first_tables)


def test_the_last_failure_is_the_one_shown(make_panel, game_server):
    game_server.script("GET", "/friends/", status=500, **HTML)
    game_server.script("GET", "/friends/inbox/", status=404, json={"message": "inbox gone"})
    assert make_panel().info_label.text == "inbox gone"


def test_missing_and_null_fields_take_their_fallbacks(make_panel, game_server):
    game_server.script("GET", "/friends/", json={"friends": [
        {"id": 5, "email": "no.name@x.org"},
        {"id": 6},
        {"id": None, "nickname": None, "email": "null@x.org", "current_level": None},
        {"nickname": "Idless"},
    ], "tables": {}})
    game_server.script("GET", "/friends/inbox/", json={"items": [{"id": 9}, {"id": 10, "from_user": None}]})
    panel = make_panel()
    assert listed(panel) == [("friend", "no.name@x.org (Level: 1)"), ("friend", "Unknown"),
                             ("friend", "null@x.org (Level: None)"), ("friend", "Idless"),
                             ("inbox", "Unknown"), ("inbox", "Unknown")]
    assert [r.user_id for r in rows(panel)] == [5, 6, 0, 0, 0, 0]
    assert list(panel.friend_list) == [5, 6, None, None]
    assert panel.info_label.text == "Loaded 6 records"


@pytest.mark.parametrize("button, row_index, message, after", [
    ("btn_accept", 2, "Friend request accepted.", ["friend Bo", "friend Cy", "friend Dee", "outbox Eve"]),
    ("btn_decline", 2, "Friend request declined.", ["friend Bo", "friend Cy", "outbox Eve"]),
    ("btn_cancel", 3, "Friend request cancelled.", ["friend Bo", "friend Cy", "inbox Dee"]),
    ("btn_unfriend", 0, "Friend removed.", ["friend Cy", "inbox Dee", "outbox Eve"]),
])
def test_actions_reload_the_list_then_report(make_panel, filled, circle, button, row_index, message, after):
    panel = make_panel()
    getattr(rows(panel)[row_index], button).dispatch("on_release")
    filled(panel)
    assert [f"{row.kind} {row.nickname}" for row in rows(panel)] == after
    assert panel.info_label.text == message


def test_an_answer_without_message_leaves_the_info_line_empty(make_panel, filled, circle, game_server):
    panel = make_panel()
    game_server.script("POST", "/friends/accept/", json={})
    panel.accept(circle["from_dee"].request_id)
    filled(panel)
    assert panel.info_label.text == "" and [r.kind for r in rows(panel)] == ["friend", "friend", "inbox", "outbox"]
    game_server.script("POST", "/friends/accept/", status=404, json={"message": "Friend request not found."})
    panel.accept(circle["from_dee"].request_id)
    filled(panel)
    assert panel.info_label.text == "Friend request not found."


@pytest.mark.parametrize("language, inviting, cancelled", [
    ("ENG", "Inviting ace to play together.", "Cancelled invitation for ace."),
    ("CHN", "邀请 ace 一起玩。", "取消邀请 ace 一起玩。"),
])
def test_together_keeps_the_choice(make_panel, language, inviting, cancelled):
    panel = make_panel(language)
    panel.together(True, 42, "ace")
    assert (dict(panel.together_list), panel.info_label.text) == ({42: "ace"}, inviting)
    panel.together(True, 42, "ace")
    panel.together(False, 42, "ace")
    assert (dict(panel.together_list), panel.info_label.text) == ({}, cancelled)
    panel.together(False, 7, "ace")
    assert (dict(panel.together_list), panel.info_label.text) == ({}, cancelled)


def test_a_refresh_keeps_only_ticked_friends_it_lists_free_and_shows_them_ticked(make_panel, filled, circle, players,
                                                                                  game_server):
    bo, cy = players["Bo"], players["Cy"]
    panel = make_panel()
    rows(panel)[0].ckb_together.active = True
    rows(panel)[1].ckb_together.active = True
    panel.together(True, 999, "Gone")  # someone no longer listed
    panel.refresh_all()
    filled(panel)
    assert dict(panel.together_list) == {bo.user_id: "Bo", cy.user_id: "Cy"}
    assert [r.ckb_together.active for r in rows(panel)[:2]] == [True, True]
    assert panel.info_label.text == "Loaded 4 records"  # no "Inviting" line from the new rows

    game_server.world.tables["t1"] = Table("t1", 77, seats={cy.user_id: 1})
    panel.refresh_all()
    filled(panel)
    assert dict(panel.together_list) == {bo.user_id: "Bo"}
    assert [(r.ckb_together.active, r.ckb_together.disabled) for r in rows(panel)[:2]] == [(True, False),
                                                                                         (False, True)]
    game_server.script("GET", "/friends/", status=500, **HTML)
    panel.refresh_all()
    assert dict(panel.together_list) == {bo.user_id: "Bo"}  # nothing was listed to judge by


def test_unfriend_drops_the_choice(make_panel, circle, players, game_server):
    bo = players["Bo"]
    panel = make_panel()
    rows(panel)[0].ckb_together.active = True
    game_server.script("POST", "/friends/unfriend/", status=500, **HTML)
    game_server.script("GET", "/friends/", status=500, **HTML)
    panel.unfriend(bo.user_id)
    assert dict(panel.together_list) == {}


def test_long_lists_show_their_first_rows_and_the_add_check_knows_every_friend(make_panel, filled, game_server):
    def person(n, name):
        return {"id": n, "nickname": name, "email": f"{name.lower()}@example.com", "current_level": 2}
    count = 100_000
    friends = [{**person(n, f"F{n}"), "online": True, "in_table": False} for n in range(1, count + 1)]
    tables = {f"t{n}": {"table_status": "waiting", "host_id": n, "host_nickname": f"H{n}", "host_email": "",
                        "host_title_level": 1} for n in range(1, 5001)}
    game_server.script("GET", "/friends/", json={"friends": friends, "tables": tables})
    game_server.script("GET", "/friends/inbox/", json={"items": [{"id": n, "from_user": person(n, f"I{n}")}
                                                                 for n in range(1, 5001)]})
    game_server.script("GET", "/friends/outbox/", json={"items": [{"id": n, "to_user": person(n, f"O{n}")}
                                                                  for n in range(1, 5001)]})
    panel = make_panel()
    assert listed(panel) == ([("friend", f"F{n} (Level: 2)") for n in range(1, 21)]
                             + [("inbox", f"I{n} (Level: 2)") for n in range(1, 21)]
                             + [("outbox", f"O{n} (Level: 2)") for n in range(1, 21)])
    assert panel.info_label.text == "Loaded 60 records"
    assert list(panel.friend_list) == list(range(1, count + 1))
    panel.select_table()
    filled(panel)
    assert [row.name_label.text for row in rows(panel)] == [f"Table host: H{n} " for n in range(1, 21)]
