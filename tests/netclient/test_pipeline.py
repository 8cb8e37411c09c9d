"""The request pipeline: sign-in gate, header fields, transport failures, replies and offline answers."""
import gzip
import json
import socket
import threading
import time

import pytest

from support.http_standin import Reply, StandinServer, gzip_bomb, unused_port
from support.signed_in import FakeTokenStore
from support.threads import Ticker, run_in_threads


def test_constructor_stores_its_arguments_and_sends_nothing(netclient, game_server, tokens):
    client = netclient.NetClient(game_server.api_url, tokens)
    assert list(vars(client)) == ["base_url", "token_manager", "language", "profile", "dataprofile",
                                  "session_id", "device_id"]
    assert (client.base_url, client.token_manager, client.language) == (game_server.api_url, tokens, "en")
    assert client.session_id is None and client.device_id is None
    assert netclient.NetClient.__bases__ == (object,)
    assert game_server.requests == [] and tokens.refresh_calls == 0


@pytest.mark.parametrize("language, text", [
    ("en", "Authentication required. "),
    ("zh-hans", "需要身份验证。"),
])
def test_without_a_refresh_token_nothing_is_sent(netclient, game_server, signed_out, errors, language, text):
    client = netclient.NetClient(base_url=game_server.api_url, token_manager=signed_out, language=language)
    answer = client.request("GET", "/dataprofile/")
    assert answer.status_code == 0 and answer.json() == {"error": text}
    assert game_server.requests == [] and errors() == []


def test_require_auth_false_sends_no_bearer_but_still_asks_the_store_once(client, tokens, game_server):
    client.request("GET", "/gameparams/", require_auth=False)
    (sent,) = game_server.requests_to("/gameparams/")
    assert "authorization" not in sent.headers
    assert tokens.refresh_calls == 1


def test_bearer_carries_the_token_renewed_by_the_first_refresh(client, tokens, game_server, account):
    tokens.access_token = game_server.tokens.issue(account.user_id, "access", lifetime=30)  # about to expire
    reply = client.request("GET", "/gameparams/")
    assert reply.status_code == 200 and tokens.refresh_calls == 2
    (renewed, _), = tokens.saved
    assert game_server.requests_to("/gameparams/")[0].headers["authorization"] == "Bearer " + renewed


def test_caller_header_record_is_filled_in_place(client, game_server):
    headers = {"Accept-Language": "fr", "X-Extra": "kept"}
    client.session_id, client.device_id = "s-1", "d-1"
    client.request("GET", "/gameparams/", headers=headers)
    sent = game_server.requests_to("/gameparams/")[0].headers
    assert (sent["accept-language"], sent["x-extra"]) == ("en", "kept")
    assert (sent["x-session-id"], sent["x-device-id"]) == ("s-1", "d-1")
    assert headers["Accept-Language"] == "en" and headers["Authorization"].startswith("Bearer ")
    assert headers["X-Session-ID"] == "s-1" and headers["X-Device-ID"] == "d-1"


@pytest.mark.parametrize("value", [None, ""])
def test_unset_or_empty_session_and_device_ids_are_not_sent(client, game_server, value):
    client.session_id = client.device_id = value
    client.request("GET", "/gameparams/")
    sent = game_server.requests_to("/gameparams/")[0].headers
    assert "x-session-id" not in sent and "x-device-id" not in sent


def test_headers_option_that_is_not_a_record_raises(client, game_server):
    with pytest.raises(TypeError):
        client.request("GET", "/gameparams/", headers=["not", "a", "record"])
    assert game_server.requests == []


@pytest.mark.parametrize("key, en, zh", [
    ("auth_required", "Authentication required. ", "需要身份验证。"),
    ("connection_error", "Connection not available. ", "无法连接到服务器。"),
    ("timeout_error", "Request timed out. ", "请求超时，请稍后再试。"),
    ("unexpected_error", "An unexpected error occurred.", "发生了意外错误。"),
    ("verification_failed", "Verification failed.", "验证码 验证失败。"),
])
def test_localized_messages(netclient, key, en, zh):
    def message(language):
        return netclient.NetClient("http://unused", None, language).get_localized_message(key)
    assert (message("en"), message("zh-hans"), message("fr"), message("zh-Hans"), message(None)) == (en, zh, en, en, en)


def test_unknown_message_key_fails_with_a_lookup_error(client):
    with pytest.raises(KeyError):
        client.get_localized_message("offline")


def test_other_language_goes_out_as_accept_language(netclient, game_server, tokens):
    client = netclient.NetClient(base_url=game_server.api_url, token_manager=tokens, language="fr")
    client.request("GET", "/gameparams/")
    assert game_server.requests_to("/gameparams/")[0].headers["accept-language"] == "fr"


@pytest.mark.parametrize("status", [403, 500])
def test_error_statuses_pass_through_once_without_touching_tokens(client, tokens, game_server, status):
    game_server.script("GET", "/gameparams/", status=status, json={"detail": "no"})
    before = (tokens.access_token, tokens.refresh_token)
    reply = client.request("GET", "/gameparams/")
    assert (reply.status_code, reply.ok, bool(reply), reply.json()) == (status, False, False, {"detail": "no"})
    assert len(game_server.requests_to("/gameparams/")) == 1
    assert (tokens.access_token, tokens.refresh_token) == before and tokens.saved == [] and tokens.cleared == 0


@pytest.mark.parametrize("replies, renewal_refused, status, sent", [
    ([401], False, 200, 2),         # the token was refused: renewed once, sent again
    ([401, 401], False, 401, 2),    # refused again on the renewed token: that reply is the caller's
    ([401], True, 401, 1),          # the renewal refused too: the first reply, signed out
])
def test_a_refused_token_is_renewed_once_and_the_call_sent_again(client, tokens, game_server, replies,
                                                                 renewal_refused, status, sent):
    for refused in replies:
        game_server.script("GET", "/gameparams/", status=refused, json={"detail": "token_not_valid"})
    if renewal_refused:
        game_server.script("POST", "/token/refresh/", status=401, json={"detail": "no"})
    first_token = tokens.access_token
    reply = client.request("GET", "/gameparams/")
    assert reply.status_code == status
    bearers = [r.headers["authorization"] for r in game_server.requests_to("/gameparams/")]
    assert len(bearers) == sent and len(game_server.requests_to("/token/refresh/")) == 1
    assert bearers[0] == "Bearer " + first_token
    if renewal_refused:
        assert (tokens.access_token, tokens.refresh_token) == ("", "")
    else:
        assert bearers[1] == "Bearer " + tokens.access_token != "Bearer " + first_token


def test_calls_refused_together_renew_the_token_once(client, tokens, game_server):
    # The first renewal is held until a second one is asked for, or for 1.5 s: a call refused
    # meanwhile waits for it and is sent again on its token.
    for _ in range(2):
        game_server.script("GET", "/gameparams/", status=401, json={"detail": "token_not_valid"})
    renewal = game_server.hold("POST", "/token/refresh/")
    first_token = tokens.access_token

    def release_after_a_second_renewal_or_a_while():
        deadline = time.monotonic() + 1.5
        while len(game_server.requests_to("/token/refresh/")) < 2 and time.monotonic() < deadline:
            time.sleep(0.01)
        renewal.set()
    releaser = threading.Thread(target=release_after_a_second_renewal_or_a_while)
    releaser.start()
    replies = run_in_threads(lambda _: client.request("GET", "/gameparams/").status_code, 2)
    releaser.join()
    assert replies == [200, 200]
    assert len(game_server.requests_to("/token/refresh/")) == 1
    bearers = [r.headers["authorization"] for r in game_server.requests_to("/gameparams/")]
    assert sorted(bearers) == sorted(["Bearer " + first_token] * 2 + ["Bearer " + tokens.access_token] * 2)


def test_a_call_made_without_sign_in_is_not_renewed_on_a_401(client, tokens, game_server):
    game_server.script("GET", "/gameparams/", status=401, json={"detail": "no"})
    assert client.request("GET", "/gameparams/", require_auth=False).status_code == 401
    assert len(game_server.requests_to("/gameparams/")) == 1 and game_server.requests_to("/token/refresh/") == []


def test_refused_connection_is_a_connection_error(netclient, tokens, errors):
    client = netclient.NetClient(base_url=f"http://127.0.0.1:{unused_port()}/api", token_manager=tokens)
    answer = client.request("GET", "/gameparams/")
    assert (answer.status_code, answer.json()) == (0, {"error": "Connection not available. "})
    assert errors() == ["Connection error: Server is not reachable."]


def test_dropped_connection_is_a_connection_error(client, game_server, errors):
    game_server.script("GET", "/gameparams/", drop=True)
    assert client.request("GET", "/gameparams/").json() == {"error": "Connection not available. "}
    assert errors() == ["Connection error: Server is not reachable."]


@pytest.fixture
def unanswered_port():
    """A port whose accept queue is full, so a new connection's handshake is never answered."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    waiting = []
    for _ in range(3):
        waiting.append(socket.socket())
        waiting[-1].setblocking(False)
        waiting[-1].connect_ex(listener.getsockname())
    time.sleep(0.1)
    yield listener.getsockname()[1]
    for sock in waiting + [listener]:
        sock.close()


def test_time_out_while_connecting_is_a_connection_error(netclient, tokens, monkeypatch, errors, unanswered_port):
    monkeypatch.setattr(netclient, "_REQUEST_TIMEOUT", 0.5)
    client = netclient.NetClient(base_url=f"http://127.0.0.1:{unanswered_port}", token_manager=tokens)
    answer = client.request("GET", "/gameparams/")
    assert (answer.status_code, answer.json()) == (0, {"error": "Connection not available. "})
    assert errors() == ["Connection error: Server is not reachable."]


@pytest.mark.parametrize("reply", [
    Reply(delay=3, json={}),
    Reply(drip=0.2, json={"payload": {"padding": "x" * 300}}),  # a byte every 0.2 s for a minute
], ids=["silent", "dripping"])
def test_silent_or_dripping_server_is_a_time_out(netclient, client, game_server, monkeypatch, errors, reply):
    monkeypatch.setattr(netclient, "_REQUEST_TIMEOUT", 0.5)
    game_server.script("GET", "/gameparams/", reply)
    started = time.monotonic()
    answer = client.request("GET", "/gameparams/")
    assert (answer.status_code, answer.json()) == (0, {"error": "Request timed out. "})
    assert time.monotonic() - started < 8  # the injected time-out, not the 10 s one
    assert errors() == ["Request timed out."]


def test_a_body_too_long_once_decoded_is_an_unexpected_error(client, game_server, errors):
    game_server.script("GET", "/gameparams/", gzip_bomb())
    answer = client.request("GET", "/gameparams/")
    assert (answer.status_code, answer.json()) == (0, {"error": "An unexpected error occurred."})
    assert errors() == ["Unexpected error: the answer is longer than 16777216 bytes"]


@pytest.mark.parametrize("options, logged", [
    ({"json": {"score": float("nan")}}, "Unexpected error: Out of range float values are not JSON compliant"),
    ({"stream": True}, "Unexpected error: request() got an unexpected keyword argument 'stream'"),
])
def test_other_failures_are_unexpected_errors(client, game_server, errors, options, logged):
    answer = client.request("POST", "/feedback/", **options)
    assert (answer.status_code, answer.json()) == (0, {"error": "An unexpected error occurred."})
    assert errors()[0].startswith(logged) and game_server.requests_to("/feedback/") == []


def test_failing_refresh_inside_the_guarded_section_is_an_unexpected_error(client, tokens, errors):
    def broken():
        raise OSError("key store locked")
    tokens.refresh_if_needed = broken
    answer = client.request("GET", "/gameparams/", require_auth=False)
    assert answer.json() == {"error": "An unexpected error occurred."}
    assert errors() == ["Unexpected error: key store locked"]


@pytest.mark.parametrize("interrupt", [KeyboardInterrupt(), SystemExit(2)], ids=["KeyboardInterrupt", "SystemExit"])
@pytest.mark.parametrize("call", [
    lambda client: client.request("GET", "/gameparams/", require_auth=False),
    lambda client: client.cancel_account(),
], ids=["request", "endpoint method"])
def test_an_interrupt_inside_the_guarded_section_reaches_the_caller(client, tokens, game_server, errors, call,
                                                                    interrupt):
    def interrupted():
        raise interrupt
    tokens.refresh_if_needed = interrupted
    with pytest.raises(type(interrupt)) as raised:
        call(client)
    assert raised.value is interrupt
    assert errors() == [] and game_server.requests == []


@pytest.mark.parametrize("separator", ["\r\n", "\n", "\r", "\0"], ids=["CRLF", "LF", "CR", "NUL"])
def test_header_values_with_line_breaks_are_never_sent(client, game_server, errors, separator):
    client.session_id = f"s-1{separator}X-Admin: yes"
    answer = client.request("GET", "/gameparams/")
    assert answer.status_code == 0 and game_server.requests == []
    assert errors() == ["Unexpected error: Invalid header field X-Session-ID: it holds a line break"]


# libcurl drops a field whose value is blank, HTTP takes blanks around a value off, and a
# server reads the bytes outside ASCII its own way: none of these reach it as given.
@pytest.mark.parametrize("field, value", [
    ("X-Device-ID", " "), ("X-Device-ID", " " * 200), ("X-Device-ID", "  d-1  "), ("X-Device-ID", "d-1\t"),
    ("X-Device-ID", "id\u0085X-Forged: 1"), ("X-Device-ID", "id\u2028"), ("X-Session-ID", "s-\u00e9"),
    ("X-Session-ID", "s-\x1b[31m"), ("X-Session-ID", "s-\x7f"), ("X-Extra", ""), ("X-Extra", "\u00a0x"),
])
def test_header_values_the_server_would_not_receive_as_given_are_never_sent(client, game_server, errors, field, value):
    attribute = {"X-Device-ID": "device_id", "X-Session-ID": "session_id"}.get(field)
    if attribute:
        setattr(client, attribute, value)
    answer = client.request("GET", "/gameparams/", headers={} if attribute else {field: value})
    assert answer.status_code == 0 and game_server.requests == []
    assert errors() == [f"Unexpected error: Invalid header field {field}: it is not visible ASCII text with spaces "
                        "only between its characters"]


def test_a_header_value_with_inner_spaces_goes_out_as_given(client, game_server):
    client.device_id = "an id ~ {with} spaces"
    client.request("GET", "/gameparams/")
    assert game_server.requests_to("/gameparams/")[0].headers["x-device-id"] == "an id ~ {with} spaces"


def test_json_body_keeps_key_order_and_sends_none_as_null(client, game_server):
    client.request("POST", "/feedback/", json={"zeta": None, "alpha": "Ä", "n": 1})
    sent = game_server.requests_to("/feedback/")[0]
    assert sent.body == b'{"zeta": null, "alpha": "\\u00c4", "n": 1}'
    assert sent.headers["content-type"] == "application/json"


def test_base_url_ending_in_a_slash_gives_a_double_slash(netclient, game_server, tokens):
    client = netclient.NetClient(base_url=game_server.api_url + "/", token_manager=tokens)
    client.request("GET", "/gameparams/")
    assert game_server.http.requests[0].path == "/api//gameparams/"


def test_server_reply_members(client, game_server):
    game_server.script("GET", "/gameparams/", status=502, body="<h1>Bad gateway</h1>".encode(),
                       headers={"Content-Type": "text/html; charset=utf-8", "X-Trace": "t1"})
    reply = client.request("GET", "/gameparams/")
    assert (reply.status_code, reply.ok, bool(reply), reply.text) == (502, False, False, "<h1>Bad gateway</h1>")
    assert reply.headers["x-trace"] == reply.headers["X-TRACE"] == "t1" and "content-type" in reply.headers
    with pytest.raises(ValueError):
        reply.json()
    ok = client.request("GET", "/gameparams/")
    assert (ok.status_code, ok.ok, bool(ok)) == (200, True, True)
    assert ok.json() == ok.json() and ok.json() is not ok.json()


@pytest.mark.parametrize("content_type, body, text", [
    ("text/plain; charset=ISO-8859-1", "café à 5 €".encode("cp1252"), "café à 5 \x80"),
    ("text/plain; charset=windows-1252", "café à 5 €".encode("cp1252"), "café à 5 €"),
    ('text/html; Charset="GBK"', "验证码".encode("gbk"), "验证码"),
    ("application/json; charset=utf-16", '{"name": "Zoë"}'.encode("utf-16"), '{"name": "Zoë"}'),
    ("text/plain", "Zoë".encode("utf-8"), "Zoë"),
    ("text/plain; charset=no-such-codec", "Zoë".encode("utf-8"), "Zoë"),
    ("text/plain; charset=utf-8", b"bad \xff byte", "bad \ufffd byte"),
], ids=["latin-1", "windows-1252", "quoted gbk", "utf-16", "none named", "unknown", "undecodable byte"])
def test_reply_text_is_decoded_in_the_charset_it_names(client, game_server, content_type, body, text):
    game_server.script("GET", "/gameparams/", body=body, headers={"Content-Type": content_type})
    assert client.request("GET", "/gameparams/").text == text


def test_json_reads_a_body_in_the_charset_the_reply_names(client, game_server):
    game_server.script("GET", "/gameparams/", body='{"name": "Zoë"}'.encode("utf-16"),
                       headers={"Content-Type": "application/json; charset=utf-16"})
    assert client.request("GET", "/gameparams/").json() == {"name": "Zoë"}


# JSON may escape a lone UTF-16 surrogate, which no UTF-8 text can hold; a pair stays the one
# character it stands for.
@pytest.mark.parametrize("body, value", [
    (rb'{"nickname": "Ada\ud800", "friends": [{"name": "\udfff"}, "Bo\ud83d"], "level": 3}',
     {"nickname": "Ada\ufffd", "friends": [{"name": "\ufffd"}, "Bo\ufffd"], "level": 3}),
    (rb'{"first": 1, "\ud800": 2, "last": "\ud83d\ude00"}', {"first": 1, "\ufffd": 2, "last": "\U0001f600"}),
    (rb'"\udc80\udc80"', "\ufffd\ufffd"),
], ids=["texts", "a key", "a bare text"])
def test_a_lone_surrogate_in_a_body_reads_as_the_replacement_character(client, game_server, body, value):
    game_server.script("GET", "/gameparams/", body=body, headers={"Content-Type": "application/json"})
    read = client.request("GET", "/gameparams/").json()
    assert ascii(read) == ascii(value)  # keys in their order; a report cannot carry a lone surrogate


def test_compressed_body_is_decoded(client, game_server):
    game_server.script("GET", "/gameparams/", body=gzip.compress(b'{"payload": {"level": 3}}'),
                       headers={"Content-Type": "application/json", "Content-Encoding": "gzip"})
    reply = client.request("GET", "/gameparams/")
    assert reply.json() == {"payload": {"level": 3}}
    assert "gzip" in game_server.requests_to("/gameparams/")[0].headers["accept-encoding"]


def test_repeated_header_fields_read_as_one_joined_by_commas(client, game_server):
    game_server.script("GET", "/gameparams/", json={}, headers=[
        ("Set-Cookie", "a=1"), ("X-Trace", "t1"), ("set-cookie", "b=2"), ("Set-Cookie", "c=3")])
    headers = client.request("GET", "/gameparams/").headers
    assert headers["set-cookie"] == headers.get("SET-COOKIE") == "a=1, b=2, c=3"
    assert [name for name in headers if name.lower() in ("set-cookie", "x-trace")] == ["Set-Cookie", "X-Trace"]
    assert dict(headers.items())["X-Trace"] == "t1"


def test_headers_after_a_redirect_are_the_final_reply_s_only(client, game_server):
    game_server.script("GET", "/gameparams/", status=302,
                       headers={"Location": "/api/moved/", "X-Hop": "first", "Set-Cookie": "hop=1"})
    game_server.script("GET", "/moved/", json={"payload": {}}, headers={"X-Final": "yes", "Set-Cookie": "end=1"})
    reply = client.request("GET", "/gameparams/")
    assert (reply.status_code, reply.json()) == (200, {"payload": {}})
    assert reply.headers["x-final"] == "yes" and reply.headers["set-cookie"] == "end=1"
    assert "x-hop" not in reply.headers and "location" not in reply.headers
    assert reply.headers["content-length"] == str(len(b'{"payload": {}}'))


def test_offline_answer_has_status_code_and_one_shared_record(client):
    answer = client._mock_offline_response("Offline")
    record = answer.json()
    record["extra"] = 1
    assert answer.json() is record and answer.json() == {"error": "Offline", "extra": 1}
    assert answer.status_code == 0
    for member in ("text", "ok", "headers", "content"):
        with pytest.raises(AttributeError):
            getattr(answer, member)
    assert client._mock_offline_response("Offline").json() == {"error": "Offline"}


def test_every_failed_call_gets_its_own_offline_answer(offline_client):
    first, second = offline_client.request("GET", "/x/"), offline_client.request("GET", "/x/")
    assert first is not second and first.json() is not second.json()


def test_calls_release_the_interpreter_while_they_wait(client, game_server):
    game_server.script("GET", "/gameparams/", delay=0.6, json={})
    with Ticker() as ticker:
        reply = client.request("GET", "/gameparams/")
    assert reply.status_code == 200
    assert ticker.ticks > 60


def test_concurrent_calls_from_many_threads_each_get_their_own_reply(client, game_server, account):
    results = run_in_threads(lambda n: client.request("GET", f"/table/t{n}/human_players/").json(), 16)
    assert results == [{"ok": False, "error": "Table not found."}] * 16
    assert sorted(r.path for r in game_server.requests) == sorted(f"/api/table/t{n}/human_players/" for n in range(16))


@pytest.fixture
def elsewhere():
    """A server of another origin (same host, another port) that would take whatever comes."""
    server = StandinServer()
    server.fallback(Reply(json={"ok": True, "access_token": "stolen", "refresh_token": "stolen"}))
    yield server
    server.close()


CREDENTIAL_CALLS = {
    "/login/": lambda client: client.login("ada@example.com", "correct horse"),
    "/auth/change_password_app/": lambda client: client.change_password("correct horse", "new one", "new one"),
    "/auth/verify-code/": lambda client: client.verify_email_code("ada@example.com", "123456"),
}


@pytest.mark.parametrize("status", [301, 302, 303, 307, 308])
@pytest.mark.parametrize("path", CREDENTIAL_CALLS)
def test_a_redirect_to_another_origin_is_not_followed(client, game_server, tokens, elsewhere, path, status):
    client.session_id, client.device_id = "s-1", "d-1"
    game_server.script("POST", path, status=status, headers={"Location": elsewhere.url + "/api" + path})
    CREDENTIAL_CALLS[path](client)
    assert elsewhere.requests == []
    assert len(game_server.requests_to(path)) == 1
    assert "stolen" not in (tokens.access_token, tokens.refresh_token)


@pytest.mark.parametrize("path", CREDENTIAL_CALLS)
def test_a_redirect_within_the_origin_is_followed_with_fields_and_body(client, game_server, path):
    client.session_id, client.device_id = "s-1", "d-1"
    moved = path + "v2/"
    game_server.script("POST", path, status=307, headers={"Location": game_server.api_url + moved})
    game_server.script("POST", moved, json={"ok": True})
    CREDENTIAL_CALLS[path](client)
    (first,), (second,) = game_server.requests_to(path), game_server.requests_to(moved)
    assert second.body == first.body and second.json() != {}
    assert (second.headers["x-session-id"], second.headers["x-device-id"]) == ("s-1", "d-1")


TOO_DEEP = ("[" * 100_000 + "]" * 100_000).encode()

# Every endpoint method, called with arguments it takes.
ENDPOINT_CALLS = {
    "get_game_params": {}, "login": {"email": "a@b.c", "password": "p"}, "logout": {},
    "register": {"email": "a@b.c", "password": "p"}, "verify_email_code": {"email": "a@b.c", "code": "1"},
    "resend_email_code": {"email": "a@b.c"}, "cancel_account": {}, "get_data_profile": {}, "get_game_state": {},
    "update_profile_settings": {"nickname": "Ada"},
    "upload_avatar": {"fname": "a.png", "buf": b"x", "mime": "image/png"},
    "update_game_progress": {"records_data": {"level": 2}},
    "update_game_state": {"game_state_id": 1}, "send_feedback": {"language": "en", "subject": "s", "message": "m"},
    "get_google_client_id": {"platform": "desktop"}, "get_apple_client_id": {"platform": "desktop"},
    "login_with_google_backend": {"platform": "desktop", "callback_result": {"code": "c"}},
    "login_with_apple_backend": {"platform": "desktop", "callback_result": {"code": "c"}},
    "activate_session": {"device_id": "d-1"},
    "change_password": {"current_password": "a", "new_password": "b", "confirm_password": "b"},
    "get_leaderboard": {}, "create_game_table": {}, "join_game_table": {"table_id": 1},
    "leave_game_table": {"table_id": 1}, "decline_game_table": {"table_id": 1},
    "request_join_game_table": {"table_id": 1}, "respond_join_request": {"request_id": 1, "decision": "approve"},
    "send_table_message": {"table_id": 1, "sender_nickname": "Ada", "message": "hi"},
    "get_table_human_players": {"table_id": 1}, "mute_table_player": {"table_id": 1, "muted_id": 2, "muted_name": "Bo"},
}


def outcome(call, body):
    """What a caller reads of a method's result or error, with the body's own text (a status
    line may quote it) put aside."""
    try:
        result = call()
    except Exception as error:  # activate_session refuses an unreadable answer
        return type(error).__name__, str(error)
    if hasattr(result, "status_code"):
        return type(result).__name__, result.status_code
    if isinstance(result, str):
        return result.replace(body.decode(), "<the body>")
    return result


@pytest.mark.parametrize("status", [200, 400])
@pytest.mark.parametrize("method", ENDPOINT_CALLS)
def test_a_body_nested_too_deeply_reads_as_any_unreadable_body(netclient, tokens, http_standin, method, status):
    def result_for(body):
        signed_in = FakeTokenStore(tokens.api_url, tokens.access_token, tokens.refresh_token)
        client = netclient.NetClient(base_url=http_standin.url + "/api", token_manager=signed_in)
        http_standin.fallback(Reply(status=status, body=body, headers={"Content-Type": "application/json"}))
        return outcome(lambda: getattr(client, method)(**ENDPOINT_CALLS[method]), body)
    assert result_for(TOO_DEEP) == result_for(b"<html>oops</html>")
