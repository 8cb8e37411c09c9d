"""Client ids, the Google and Apple exchanges, password change and session activation."""
import pytest

HTML = {"body": b"<html>oops</html>", "headers": {"Content-Type": "text/html"}}


@pytest.mark.parametrize("call, path, key", [
    ("get_google_client_id", "/auth/gclientid/android/", "google_client_id"),
    ("get_apple_client_id", "/auth/aclientid/android/", "apple_client_id"),
])
def test_client_id_is_asked_without_the_bearer(client, game_server, call, path, key):
    assert getattr(client, call)("android") == f"quorvan-{key.split('_')[0]}-android"
    (sent,) = game_server.requests_to(path)
    assert "authorization" not in sent.headers


@pytest.mark.parametrize("reply, result", [
    ({"json": {"google_client_id": "gid"}}, "gid"),
    ({"json": {}}, None),
    ({"json": ["gid"]}, None),
    (HTML, None),
    ({"status": 404, "json": {"google_client_id": "gid"}}, None),
    ({"drop": True}, None),
])
def test_google_client_id_results(client, game_server, reply, result):
    game_server.script("GET", "/auth/gclientid/desktop/", **reply)
    assert client.get_google_client_id("desktop") == result


# --- Google ------------------------------------------------------------------------------

def test_google_exchange_stores_the_pair(client, game_server, tokens):
    game_server.world.google_codes["c-1"] = "g@example.com"
    result = {"code": "c-1", "code_verifier": "v", "redirect_uri": "http://127.0.0.1:9/cb", "state": "s"}
    reply = client.login_with_google_backend("desktop", result, language="zh-hans", install_id="i-1")
    body = reply.json()
    assert reply.status_code == 200 and tokens.saved == [(body["access_token"], body["refresh_token"])]
    sent = game_server.requests_to("/auth/google/callback/")[0]
    assert sent.body == (b'{"code": "c-1", "code_verifier": "v", "redirect_uri": "http://127.0.0.1:9/cb", '
                         b'"install_id": "i-1", "platform": "desktop", "language": "zh-hans"}')


def test_google_result_without_code_is_returned_unsent(client, game_server):
    result = {"error": "login_flow_already_active"}
    assert client.login_with_google_backend("desktop", result) is result
    assert client.login_with_google_backend("desktop") == {}
    assert game_server.requests == []


def test_google_result_missing_a_member_is_an_unexpected_error(client, game_server, errors):
    answer = client.login_with_google_backend("android", {"code": "c", "redirect_uri": "u"})
    assert (answer.status_code, answer.json()) == (0, {"error": "An unexpected error occurred."})
    assert errors() == [" Exception during register: 'code_verifier'"] and game_server.requests == []


@pytest.mark.parametrize("reply, stored, logged", [
    ({"status": 201, "json": {"access_token": "a", "refresh_token": "r"}}, [("a", "r")], []),
    ({"json": {"access_token": "a"}}, [], []),
    ({"status": 400, "json": {"error": "invalid_grant", "refresh_token": "r"}}, [],
     ["Registration failed: {'status': 400, 'error': 'invalid_grant'}"]),
])
def test_google_exchange_replies(client, game_server, tokens, errors, reply, stored, logged):
    game_server.script("POST", "/auth/google/callback/", **reply)
    answer = client.login_with_google_backend("ios", {"code": "c", "code_verifier": "v", "redirect_uri": "u"})
    assert answer.status_code == reply.get("status", 200)
    assert tokens.saved == stored and errors() == logged


# --- Apple -------------------------------------------------------------------------------

def test_apple_on_desktop_needs_a_ticket(client, game_server):
    assert client.login_with_apple_backend("desktop", {"id_token": "x"}) == {
        "success": False, "error": "Missing Apple login ticket."}
    assert client.login_with_apple_backend("android") == {"success": False, "error": "Missing Apple login ticket."}
    assert game_server.requests == []


@pytest.mark.parametrize("platform, result, body", [
    ("android", {"apple_login_ticket": "tk", "id_token": "ignored"},
     b'{"apple_login_ticket": "tk", "install_id": "i-1", "platform": "android", "language": "en", "id_token": null}'),
    ("ios", {"identity_token": "it"},
     b'{"apple_login_ticket": null, "install_id": "i-1", "platform": "ios", "language": "en", "id_token": "it"}'),
    ("ios", {"id_token": "", "identity_token": "it"},
     b'{"apple_login_ticket": null, "install_id": "i-1", "platform": "ios", "language": "en", "id_token": "it"}'),
    ("ios", {},
     b'{"apple_login_ticket": null, "install_id": "i-1", "platform": "ios", "language": "en", "id_token": null}'),
])
def test_apple_bodies(client, game_server, platform, result, body):
    client.login_with_apple_backend(platform, result, install_id="i-1")
    assert game_server.requests_to("/auth/apple/mobile/")[0].body == body


@pytest.mark.parametrize("reply, result", [
    ({"status": 502, **HTML}, {"success": False, "error": "Apple login failed with status 502"}),
    ({"status": 400, "json": {"success": False, "error": "nope"}}, {"success": False, "error": "nope"}),
    ({"json": ["odd"]}, ["odd"]),
    (HTML, {"success": False, "error": "Expecting value: line 1 column 1 (char 0)"}),
    ({"drop": True}, {"error": "Connection not available. "}),
])
def test_apple_replies(client, game_server, tokens, reply, result):
    game_server.script("POST", "/auth/apple/mobile/", **reply)
    assert client.login_with_apple_backend("desktop", {"apple_login_ticket": "tk"}) == result
    assert tokens.saved == []


def test_apple_sign_in_without_refresh_token_stays_signed_in(client, game_server, tokens):
    game_server.world.apple_sends_refresh = False
    game_server.world.apple_tickets["tk"] = "apple@example.com"
    tokens.clear_tokens()
    record = client.login_with_apple_backend("desktop", {"apple_login_ticket": "tk"})
    assert (client.access_token, client.refresh_token) == (record["access_token"], None)
    assert tokens.saved == [(record["access_token"], None)] and tokens.refresh_token == ""
    # The access token alone passes the sign-in gate while it is valid.
    assert client.get_data_profile()["email"] == "apple@example.com"


# --- password and session ------------------------------------------------------------------

def test_change_password(client, game_server, account, errors):
    reply = client.change_password(current_password="correct horse", new_password="battery staple",
                                   confirm_password="battery staple")
    assert reply.json() == {"ok": True, "message": "Password changed."} and account.password == "battery staple"
    assert errors(20) == ["Password changed successfully."]
    refused = client.change_password("wrong", "x", "x")
    assert refused.status_code == 400 and errors() == ["Password change failed."]


@pytest.mark.parametrize("reply, level, line", [
    ({"json": {"ok": 1}}, 20, "Password changed successfully."),
    ({"json": {"ok": "yes"}}, 40, "Password change failed."),
    (HTML, 40, "Password change failed."),
])
def test_change_password_counts_ok_equal_to_true(client, game_server, errors, reply, level, line):
    game_server.script("POST", "/auth/change_password_app/", **reply)
    assert client.change_password("a", "b", "b").status_code == 200
    assert errors(level) == [line]


def test_change_password_signed_out(offline_client, errors):
    answer = offline_client.change_password("a", "b", "b")
    assert answer.status_code == 0 and errors() == ["Password change failed."]


def test_activate_session(client, game_server, errors):
    reply = client.activate_session(device_id="inst-9")
    session_id = reply.json()["session_id"]
    assert client.device_id == "inst-9" and errors(20) == ["Session activated successfully."]
    assert game_server.world.sessions[session_id][1] == "inst-9"
    assert game_server.requests_to("/session/activate/")[0].headers["x-device-id"] == "inst-9"


@pytest.mark.parametrize("reply, message", [
    ({"json": {"ok": 1}}, "Activation failed."),
    ({"json": {"ok": False, "error": "Session limit reached."}}, "Session limit reached."),
    (HTML, "Activation failed."),
    ({"drop": True}, "Connection not available. "),
])
def test_activation_failures_raise(client, game_server, reply, message):
    game_server.script("POST", "/session/activate/", **reply)
    with pytest.raises(RuntimeError) as failure:
        client.activate_session("inst-1")
    assert str(failure.value) == message


def test_activation_without_device_id(client, game_server):
    client.device_id = "old"
    with pytest.raises(RuntimeError, match="A device id is required."):
        client.activate_session()
    assert client.device_id is None
    assert "x-device-id" not in game_server.requests_to("/session/activate/")[0].headers


def test_activation_signed_out_raises_with_the_offline_text(offline_client):
    with pytest.raises(RuntimeError, match="Authentication required. "):
        offline_client.activate_session("inst-1")
