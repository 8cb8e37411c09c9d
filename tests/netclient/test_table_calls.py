"""Leaderboard and table calls: paths, bodies and error records."""
import pytest

HTML = {"body": b"<html>oops</html>", "headers": {"Content-Type": "text/html"}}

FIXED_TEXT = [
    # call, arguments, method, path, failure log text, fixed error text
    ("get_leaderboard", (), "GET", "/leaderboard/", "Failed to fetch leaderboard: %s", "Failed to fetch leaderboard."),
    ("create_game_table", (), "POST", "/table/create/", "Failed to create game table: %s", "Failed to create game table."),
    ("join_game_table", ("t1",), "POST", "/table/join/t1/", None, "Failed to join game table."),
    ("leave_game_table", ("t1",), "POST", "/table/leave/t1/", "Failed to leave game table: %s",
     "Failed to leave game table."),
    ("decline_game_table", ("t1",), "POST", "/table/decline/t1/", "Failed to decline game table: %s",
     "Failed to decline game table."),
    ("request_join_game_table", ("t1",), "POST", "/table/request-join/t1/", "Failed to request join game table: %s",
     "Failed to request join game table."),
    ("respond_join_request", ("r1", "approve"), "POST", "/table/respond-join/r1/",
     "Failed to respond to join request: %s", "Failed to respond to join request."),
]


@pytest.mark.parametrize("call, args, method, path, body", [
    ("get_leaderboard", (), "GET", "/leaderboard/?num_to_show=20", b""),
    ("get_leaderboard", (5, True), "GET", "/leaderboard/aroundme/?num_to_show=5", b""),
    ("create_game_table", (), "POST", "/table/create/", b"{}"),
    ("create_game_table", ({},), "POST", "/table/create/", b"{}"),
    ("create_game_table", ({"7": "Bo", "9": "Cy"},), "POST", "/table/create/", b'{"together_list": {"7": "Bo", "9": "Cy"}}'),
    ("join_game_table", (42,), "POST", "/table/join/42/", b""),
    ("join_game_table", ("t1",), "POST", "/table/join/t1/", b""),
    ("leave_game_table", ("t_1-B",), "POST", "/table/leave/t_1-B/", b""),
    ("decline_game_table", (7,), "POST", "/table/decline/7/", b'{"host_id": null, "user_nickname": "Player"}'),
    ("decline_game_table", (7, 3, "Ada"), "POST", "/table/decline/7/", b'{"host_id": 3, "user_nickname": "Ada"}'),
    ("request_join_game_table", (7,), "POST", "/table/request-join/7/", b'{"nickname": "Player"}'),
    ("respond_join_request", ("r9", "reject"), "POST", "/table/respond-join/r9/", b'{"decision": "reject"}'),
    ("send_table_message", (7, "Ada", "hi"), "POST", "/table/chat/7/", b'{"sender_nickname": "Ada", "message": "hi"}'),
    ("get_table_human_players", (7,), "GET", "/table/7/human_players/", b""),
    ("mute_table_player", (7, 12, "Bo"), "POST", "/table/7/mute_player/", b'{"muted_id": 12, "muted_name": "Bo"}'),
])
def test_paths_and_bodies(client, game_server, call, args, method, path, body):
    getattr(client, call)(*args)
    (sent,) = game_server.requests
    query = "?" + "&".join(f"{k}={v[0]}" for k, v in sent.query.items()) if sent.query else ""
    assert (sent.method, sent.path[len("/api"):] + query, sent.body) == (method, path, body)
    assert sent.headers["authorization"].startswith("Bearer ")


@pytest.mark.parametrize("call, args, method, path, log_text, fixed", FIXED_TEXT)
@pytest.mark.parametrize("reply, logged_body", [
    ({"status": 201, "json": {"ok": True, "table_id": "t1", "access_token": "a"}}, "{'status': 201}"),
    ({"status": 403, "json": {"ok": False, "error": "no"}}, "{'status': 403, 'error': 'no'}"),
    ({"status": 502, **HTML}, "{'status': 502}"),
    ({"drop": True}, "{'status': 0, 'error': 'Connection not available. '}"),
])
def test_fixed_text_failures(client, game_server, errors, call, args, method, path, log_text, fixed, reply, logged_body):
    game_server.script(method, path.split("?")[0], **reply)
    assert getattr(client, call)(*args) == {"ok": False, "message": "", "error": fixed}
    lines = [line for line in errors() if not line.startswith("Connection error")]
    assert lines == ([log_text % logged_body] if log_text else [])


@pytest.mark.parametrize("call, args, method, path, log_text, fixed", FIXED_TEXT)
@pytest.mark.parametrize("reply, result", [
    ({"json": {"ok": False, "error": "full"}}, {"ok": False, "error": "full"}),
    ({"body": b""}, {}),
    ({"json": [1, 2]}, {}),
])
def test_status_200_returns_the_body_as_a_record(client, game_server, errors, call, args, method, path, log_text,
                                                 fixed, reply, result):
    game_server.script(method, path.split("?")[0], **reply)
    assert getattr(client, call)(*args) == result
    assert errors() == []


def test_fixed_text_calls_signed_out(offline_client, errors):
    assert offline_client.join_game_table("t1")["error"] == "Failed to join game table."
    assert offline_client.leave_game_table("t1")["error"] == "Failed to leave game table."
    assert errors() == ["Failed to leave game table: {'status': 0, 'error': 'Authentication required. '}"]


@pytest.mark.parametrize("call, args, path, log_text, shape", [
    ("send_table_message", ("t1", "Ada", "hi"), "/table/chat/t1/", "Failed to send table message: %s",
     {"ok": False, "message": ""}),
    ("get_table_human_players", ("t1",), "/table/t1/human_players/", "Failed to get table human players: %s",
     {"ok": False, "players": []}),
    ("mute_table_player", ("t1", 3, "Bo"), "/table/t1/mute_player/", "Failed to mute table player: %s",
     {"ok": False, "muted": False}),
])
@pytest.mark.parametrize("reply, server_error, chat_error", [
    ({"status": 403, "json": {"error": "Not allowed."}}, "Not allowed.", "Not allowed."),
    ({"status": 400, "json": {"error": ""}}, "", "Failed to send table message."),
    ({"status": 502, **HTML}, None, "Failed to send table message."),
    ({"drop": True}, "Connection not available. ", "Connection not available. "),
])
def test_decode_first_failures(client, game_server, errors, call, args, path, log_text, shape, reply, server_error,
                               chat_error):
    game_server.script("GET" if "human" in call else "POST", path, **reply)
    result = getattr(client, call)(*args)
    assert result == {**shape, "error": chat_error if call == "send_table_message" else server_error}
    assert errors()[-1].startswith(log_text % "{'status': ")


def test_mute_signed_out_carries_the_offline_text(netclient, signed_out):
    client = netclient.NetClient(base_url=signed_out.api_url, token_manager=signed_out, language="zh-hans")
    assert client.mute_table_player("t1", 3, "Bo") == {"ok": False, "muted": False, "error": "需要身份验证。"}


def test_a_table_round_trip(client, client_for, game_server, account):
    guest_account = game_server.add_account("bo@example.com", "pw", nickname="Bo")
    guest = client_for(guest_account)
    created = client.create_game_table({str(guest_account.user_id): "Bo"})
    table_id = created["table_id"]
    assert created["ok"] is True and created["seat_no"] == 0
    assert guest.request_join_game_table(table_id, "Bo") == {"ok": True, "source": "invitation", "status": "approved"}
    assert guest.join_game_table(table_id) == {"ok": True, "seat_no": 1}
    assert client.get_table_human_players(table_id)["players"] == {"Ada": account.user_id, "Bo": guest_account.user_id}
    assert guest.send_table_message(table_id, "Bo", "hello") == {"ok": True}
    assert guest.mute_table_player(table_id, account.user_id, "Ada")["error"] == "Only the host can mute players."
    assert client.mute_table_player(table_id, guest_account.user_id, "Bo") == {"ok": True, "muted": True}
    board = client.get_leaderboard(10)["results_by_category"]
    assert set(board) == {"all", "monthly", "weekly"} and [e["player"] for e in board["all"]] == ["Ada", "Bo"]
    assert client.leave_game_table(table_id) == {"ok": True}
    assert guest.join_game_table(table_id)["error"] == "Failed to join game table."
