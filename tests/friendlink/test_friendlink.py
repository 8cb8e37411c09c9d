"""FriendLink over the stand-in game server: what each operation sends and hands back,
failures of every kind, records it cannot use, and input it refuses to send."""
import json
import logging

import pytest

from support.gameserver.world import Table

HTML = {"body": b"<html>oops</html>", "headers": {"Content-Type": "text/html"}}


def bodies(game_server):
    return [(r.method, r.path[len("/api"):], json.loads(r.body) if r.body else None) for r in game_server.requests]


def user(account):
    return {"id": account.user_id, "nickname": account.nickname, "email": account.email, "current_level": 1}


def test_lists_show_friends_requests_presence_and_open_tables(link, game_server, players):
    ada, bo, cy, dee = players.values()
    world = game_server.world
    world.befriend(ada, bo)
    world.befriend(dee, ada)
    bo.status, bo.progress["current_level"], bo.progress["current_title_level"] = "Online", 4, 2
    world.tables["t1"] = Table("t1", bo.user_id, seats={bo.user_id: 0})
    world.tables["t2"] = Table("t2", cy.user_id, seats={cy.user_id: 0, 90: 1, 91: 2, 92: 3})  # full
    world.tables["t3"] = Table("t3", 999, seats={999: 0}, playing=True)  # host without an account
    incoming = world.request_friendship(cy, ada)
    outgoing = world.request_friendship(ada, game_server.add_account("eve@example.com", "pw", nickname="Eve"))

    friends = [{**user(bo), "current_level": 4, "online": True, "in_table": True},
               {**user(dee), "online": False, "in_table": False}]
    tables = {"t1": {"table_status": "waiting", "host_id": bo.user_id, "host_nickname": "Bo",
                     "host_email": "bo@example.com", "host_title_level": 3},
              "t3": {"table_status": "started", "host_id": 999, "host_nickname": "", "host_email": "",
                     "host_title_level": 1}}
    assert link.list_friends() == (True, {}, friends, tables)
    assert link.list_inbox() == (True, {}, [{"id": incoming.request_id, "from_user": user(cy)}])
    eve = world.accounts[outgoing.to_id]
    assert link.list_outbox() == (True, {}, [{"id": outgoing.request_id, "to_user": user(eve)}])
    assert [(m, p) for m, p, _ in bodies(game_server)] == [("GET", "/friends/"), ("GET", "/friends/inbox/"),
                                                            ("GET", "/friends/outbox/")]


def test_actions_change_the_lists_at_once_and_send_ids_in_bodies(link, game_server, players):
    ada, bo, cy, dee = players.values()
    world = game_server.world
    world.befriend(ada, dee)
    from_bo, from_cy = world.request_friendship(bo, ada), world.request_friendship(cy, ada)

    assert link.accept_request(from_bo.request_id) == (True, {"message": "Friend request accepted."})
    assert link.decline_request(from_cy.request_id) == (True, {"message": "Friend request declined."})
    assert link.unfriend(dee.user_id) == (True, {"message": "Friend removed."})
    assert link.send_friend_request("cy@example.com") == (True, {"message": "Friend request sent.", "exists": True})
    (sent,) = link.list_outbox()[2]
    assert link.cancel_request(sent["id"]) == (True, {"message": "Friend request cancelled."})
    assert link.send_friend_request("nobody@example.com") == (True, {"message": "No account uses this address.",
                                                                      "exists": False})

    ok, _, friends, _ = link.list_friends()
    assert [f["nickname"] for f in friends] == ["Bo"]
    assert link.list_inbox()[2] == [] and link.list_outbox()[2] == []
    posted = [(path, body) for method, path, body in bodies(game_server) if method == "POST"]
    assert posted == [("/friends/accept/", {"request_id": from_bo.request_id}),
                      ("/friends/decline/", {"request_id": from_cy.request_id}),
                      ("/friends/unfriend/", {"user_id": dee.user_id}),
                      ("/friends/request/", {"email": "cy@example.com"}),
                      ("/friends/cancel/", {"request_id": sent["id"]}),
                      ("/friends/request/", {"email": "nobody@example.com"})]


OPERATIONS = [
    # call, arguments, method, path, length of the result
    ("list_friends", (), "GET", "/friends/", 4),
    ("list_inbox", (), "GET", "/friends/inbox/", 3),
    ("list_outbox", (), "GET", "/friends/outbox/", 3),
    ("accept_request", (5,), "POST", "/friends/accept/", 2),
    ("decline_request", (5,), "POST", "/friends/decline/", 2),
    ("cancel_request", (5,), "POST", "/friends/cancel/", 2),
    ("unfriend", (5,), "POST", "/friends/unfriend/", 2),
    ("send_friend_request", ("bo@example.com",), "POST", "/friends/request/", 2),
]


@pytest.mark.parametrize("call, args, method, path, length", OPERATIONS)
@pytest.mark.parametrize("reply, message", [
    ({"drop": True}, "Connection not available. "),
    ({"status": 404, "json": {"message": "Friend request not found."}}, "Friend request not found."),
    ({"status": 400, "json": {"error": "Bad input."}}, "Bad input."),
    ({"status": 403, "json": {"detail": "Not allowed.", "code": "x"}}, "Not allowed."),
    ({"status": 400, "json": {"message": {"email": ["Enter a valid e-mail."]}}},
     "The server could not do this (status 400)."),
    ({"status": 500, **HTML}, "The server could not do this (status 500)."),
    ({"status": 200, **HTML}, "The server's answer could not be read."),
    ({"status": 200, "json": ["a", "list"]}, "The server's answer could not be read."),
])
def test_every_failure_is_ok_false_with_a_message(link, game_server, call, args, method, path, length, reply,
                                                  message):
    game_server.script(method, path, **reply)
    result = getattr(link, call)(*args)
    assert len(result) == length
    assert result[:2] == (False, {"message": message})
    assert result[2:] == ([], {})[:length - 2]


def test_signed_out_client_gets_its_offline_text(friendlink, game_server):
    from support.signed_in import FakeTokenStore
    from QuorvCode.services import netclient
    client = netclient.NetClient(base_url=game_server.api_url, token_manager=FakeTokenStore(game_server.api_url))
    assert friendlink.FriendLink(client).list_inbox() == (False, {"message": "Authentication required. "}, [])
    assert game_server.requests == []


def test_records_get_the_panels_kinds_and_unusable_ones_are_dropped(link, game_server, caplog):
    caplog.set_level(logging.WARNING, logger="quorvan")
    game_server.script("GET", "/friends/", json={
        "friends": [
            {"id": "7", "nickname": "Ann", "email": "ann@x.org", "current_level": 2.5, "online": "TRUE", "in_table": 1},
            {"id": 8.0, "nickname": None, "current_level": "3", "online": 0, "in_table": None, "extra": [1]},
            {"nickname": "no id", "current_level": "high", "online": "yes"},
            {"id": None, "nickname": 12, "email": ["not", "text"]},
            "not a record",
            {"id": "abc"}, {"id": 2.5}, {"id": -1}, {"id": True},
        ],
        "tables": {"t9": {"host_id": 3, "host_title_level": "13", "table_status": 5},
                   "t8": {"host_id": "x"}, "t7": "not a record", "t6": {}},
    })
    ok, err, friends, tables = link.list_friends()
    assert (ok, err) == (True, {})
    assert friends == [
        {"id": 7, "nickname": "Ann", "email": "ann@x.org", "current_level": 2, "online": True, "in_table": True},
        {"id": 8, "nickname": None, "current_level": 3, "online": False, "in_table": False, "extra": [1]},
        {"nickname": "no id", "online": False},
        {"id": None, "nickname": "12"},
    ]
    assert tables == {"t9": {"host_id": 3, "host_title_level": 13, "table_status": "5"}, "t6": {}}
    dropped = [r.getMessage() for r in caplog.records if "dropped" in r.getMessage()]
    assert len(dropped) == 7


def test_request_items_keep_missing_users_and_drop_unusable_ones(link, game_server):
    game_server.script("GET", "/friends/inbox/", json={"items": [
        {"id": 1, "from_user": {"id": 4, "nickname": "Bo"}},
        {"id": 2},
        {"id": 3, "from_user": None},
        {"id": 4, "from_user": "Bo"},
        {"id": 5, "from_user": {"id": "x"}},
        {"from_user": {"id": 6}},
    ]})
    assert link.list_inbox() == (True, {}, [{"id": 1, "from_user": {"id": 4, "nickname": "Bo"}}, {"id": 2},
                                            {"id": 3, "from_user": None}, {"from_user": {"id": 6}}])


@pytest.mark.parametrize("shape", [{"friends": {"id": 1}, "tables": ["t1"]}, {}, {"friends": None, "tables": None}])
def test_lists_of_the_wrong_shape_read_as_empty(link, game_server, shape):
    game_server.script("GET", "/friends/", json=shape)
    assert link.list_friends() == (True, {}, [], {})


@pytest.mark.parametrize("call, argument, message", [
    ("accept_request", 0, "This friend request cannot be identified."),
    ("decline_request", -3, "This friend request cannot be identified."),
    ("cancel_request", 2.5, "This friend request cannot be identified."),
    ("accept_request", "5", "This friend request cannot be identified."),
    ("accept_request", True, "This friend request cannot be identified."),
    ("accept_request", None, "This friend request cannot be identified."),
    ("unfriend", 0, "This player cannot be identified."),
    ("unfriend", "5/../admin", "This player cannot be identified."),
    ("send_friend_request", "", "Please enter an e-mail address."),
    ("send_friend_request", " \t", "Please enter an e-mail address."),
    ("send_friend_request", None, "Please enter an e-mail address."),
    ("send_friend_request", 42, "Please enter an e-mail address."),
])
def test_refused_input_sends_nothing(link, game_server, call, argument, message):
    assert getattr(link, call)(argument) == (False, {"message": message})
    assert game_server.requests == []


def test_refusals_follow_the_clients_language(link, game_server):
    link.api_client.language = "zh-hans"
    assert link.unfriend(0) == (False, {"message": "无法识别该玩家。"})
    game_server.script("GET", "/friends/", status=502, **HTML)
    assert link.list_friends()[1] == {"message": "服务器无法完成此操作（状态 502）。"}


def test_a_whole_float_id_is_sent_as_a_whole_number(link, game_server):
    link.accept_request(6.0)
    assert bodies(game_server) == [("POST", "/friends/accept/", {"request_id": 6})]
    assert game_server.requests[0].body == b'{"request_id": 6}'
