"""Game parameters and the e-mail account: sign-in and out, registration, mailed codes, deletion."""
import pytest

from support.http_standin import unused_port

HTML = {"body": b"<html>oops</html>", "headers": {"Content-Type": "text/html"}}


# --- game parameters ---------------------------------------------------------------------

@pytest.mark.parametrize("reply, result, logged", [
    ({"json": {"payload": {"ui": {"num_leaderboard_entries": 5}}}}, {"ui": {"num_leaderboard_entries": 5}}, []),
    ({"json": {"other": 1}}, {}, []),
    ({"status": 201, "json": {"payload": {"a": 1}}}, None, ["Failed to load game parameters: {'status': 201}"]),
    ({"status": 500, "json": {"error": "down"}}, None,
     ["Failed to load game parameters: {'status': 500, 'error': 'down'}"]),
    (HTML, None, ["Exception during get_game_parameters: Expecting value: line 1 column 1 (char 0)"]),
])
def test_game_params(client, game_server, errors, reply, result, logged):
    game_server.script("GET", "/gameparams/", **reply)
    assert client.get_game_params() == result
    assert errors() == logged


def test_game_params_signed_out_is_none_and_logs_the_offline_record(offline_client, errors):
    assert offline_client.get_game_params() is None
    assert errors() == ["Failed to load game parameters: {'status': 0, 'error': 'Authentication required. '}"]


# --- sign-in -----------------------------------------------------------------------------

def test_login_stores_the_pair_and_returns_the_reply(netclient, game_server, account, signed_out):
    client = netclient.NetClient(base_url=game_server.api_url, token_manager=signed_out)
    reply = client.login("ada@example.com", "correct horse", language="zh-hans", install_id="inst-1")
    body = reply.json()
    assert reply.status_code == 200 and signed_out.saved == [(body["access_token"], body["refresh_token"])]
    sent = game_server.requests_to("/login/")[0]
    assert sent.body == (b'{"email": "ada@example.com", "password": "correct horse", "language": "zh-hans", '
                         b'"install_id": "inst-1"}')
    assert "authorization" not in sent.headers


@pytest.mark.parametrize("reply, answer, logged", [
    ({"status": 401, "json": {"message": "Invalid e-mail or password."}}, {"error": "Invalid e-mail or password."},
     " Login failed: {'status': 401, 'message': 'Invalid e-mail or password.'}"),
    ({"status": 201, "json": {"access_token": "secret-a", "refresh_token": "secret-r"}}, {"error": "Login failed"},
     " Login failed: {'status': 201}"),
    ({"status": 500, **HTML}, {"error": "An unexpected error occurred."},
     "Exception during login: Expecting value: line 1 column 1 (char 0)"),
    ({"json": {"access_token": "secret-a"}}, {"error": "An unexpected error occurred."},
     "Exception during login: 'refresh_token'"),
])
def test_login_failures_never_log_tokens(client, game_server, tokens, errors, reply, answer, logged):
    game_server.script("POST", "/login/", **reply)
    result = client.login("ada@example.com", "pw")
    assert (result.status_code, result.json()) == (0, answer)
    assert errors() == [logged]
    assert "secret" not in logged and tokens.saved == []


def test_login_while_unreachable_says_login_failed(netclient, signed_out, errors):
    client = netclient.NetClient(base_url=f"http://127.0.0.1:{unused_port()}", token_manager=signed_out)
    assert client.login("a@b.c", "pw").json() == {"error": "Login failed"}
    assert errors()[-1] == " Login failed: {'status': 0, 'error': 'Connection not available. '}"


# --- sign-out ----------------------------------------------------------------------------

def test_logout_on_205_returns_nothing_and_clears_everything(client, tokens, game_server, errors):
    client.session_id = "s-1"
    refresh = tokens.refresh_token
    assert client.logout() is None
    sent = game_server.requests_to("/logout/")[0]
    assert sent.json() == {"refresh": refresh} and "x-session-id" not in sent.headers
    assert client.session_id is None and tokens.cleared == 1 and tokens.access_token == ""
    assert errors(20) == ["Local tokens cleared. User logged out."] and errors() == []


@pytest.mark.parametrize("reply, answer, logged", [
    ({"status": 200, "json": {"message": "bye"}}, {"error": "bye"}, ["Server logout failed: {'status': 200, 'message': 'bye'}"]),
    ({"status": 204}, None, ["Server logout failed: Expecting value: line 1 column 1 (char 0)"]),
    ({"status": 500, "json": ["odd"]}, None, ["Server logout failed: {'status': 500}",
                                              "Server logout failed: 'list' object has no attribute 'get'"]),
])
def test_logout_other_statuses_still_clear_the_tokens(client, tokens, game_server, errors, reply, answer, logged):
    game_server.script("POST", "/logout/", **reply)
    result = client.logout()
    assert (result.json() if result is not None else None) == answer
    assert errors() == logged and tokens.cleared == 1


def test_logout_without_refresh_token_sends_nothing(offline_client, signed_out, errors):
    offline_client.session_id = "s-1"
    result = offline_client.logout()
    assert (result.status_code, result.json()) == (0, {"error": "Logout failed"})
    assert offline_client.session_id is None and signed_out.cleared == 1


# --- registration and the mailed code -----------------------------------------------------

def test_registration_and_code_confirmation_against_the_server(netclient, game_server, signed_out, errors):
    client = netclient.NetClient(base_url=game_server.api_url, token_manager=signed_out)
    reply = client.register("new@example.com", "long password", nickname="Neo", app_name="Quorvan")
    assert reply.status_code == 201 and errors(20) == ["Registration successful"]
    assert game_server.requests_to("/register/")[0].json() == {
        "email": "new@example.com", "password": "long password", "nickname": "Neo", "language": "en",
        "app_name": "Quorvan"}
    code = game_server.world.mail_codes["new@example.com"]
    record = client.verify_email_code("  New@Example.COM ", f" {code}\t")
    assert record["message"] == "E-mail confirmed."
    assert signed_out.saved == [(record["access_token"], record["refresh_token"])]
    assert game_server.requests_to("/auth/verify-code/")[0].json() == {
        "email": "new@example.com", "code": code, "language": "en", "install_id": None}


def test_a_numeric_code_is_sent_as_text(client, game_server):
    game_server.script("POST", "/auth/verify-code/", status=400, json={})
    client.verify_email_code("a@b.c", 42, install_id="i-1")
    assert game_server.requests_to("/auth/verify-code/")[0].json()["code"] == "42"


def test_registration_refusal_is_passed_on(client, game_server, account, errors):
    reply = client.register("ada@example.com", "long password")
    assert reply.status_code == 400 and reply.json() == {"error": {"email": ["A user with that email already exists."]}}
    assert errors() == ["Registration failed: {'status': 400, 'error': {'email': "
                        "['A user with that email already exists.']}}"]


def test_registration_failure_that_is_not_json_is_an_unexpected_error(client, game_server, errors):
    game_server.script("POST", "/register/", status=500, **HTML)
    assert client.register("x@example.com", "pw").json() == {"error": "An unexpected error occurred."}
    assert errors() == [" Exception during register: Expecting value: line 1 column 1 (char 0)"]


@pytest.mark.parametrize("language, reply, result", [
    ("en", {"status": 400, "json": {"error": "Invalid or expired code."}}, {"ok": False, "error": "Invalid or expired code."}),
    ("en", {"status": 400, "json": {}}, {"ok": False, "error": "Verification failed."}),
    ("zh-hans", {"status": 400, "json": {}}, {"ok": False, "error": "验证码 验证失败。"}),
    ("en", {"status": 201, "json": {"message": "ok"}}, {"message": "ok"}),
    ("en", {"status": 500, **HTML}, {"ok": False, "error": "Connection not available. "}),
    ("en", {"json": {"access_token": "a"}}, {"ok": False, "error": "Connection not available. "}),
])
def test_verify_email_code_results(netclient, game_server, tokens, language, reply, result):
    client = netclient.NetClient(base_url=game_server.api_url, token_manager=tokens, language=language)
    game_server.script("POST", "/auth/verify-code/", **reply)
    assert client.verify_email_code("a@b.c", "123456") == result
    assert tokens.saved == []


def test_verify_email_code_failure_is_logged_with_its_trace(client, game_server, caplog, errors):
    game_server.script("POST", "/auth/verify-code/", **HTML)
    client.verify_email_code("a@b.c", "1")
    (record,) = [r for r in caplog.records if r.getMessage().startswith("verify_email_code failed: ")]
    assert record.exc_info is not None


def test_verify_email_code_offline_gives_the_pipeline_text(netclient, tokens):
    client = netclient.NetClient(base_url=f"http://127.0.0.1:{unused_port()}", token_manager=tokens)
    assert client.verify_email_code("a@b.c", "1") == {"ok": False, "error": "Connection not available. "}


@pytest.mark.parametrize("reply, result, logged", [
    ({"json": {"message": "sent"}}, {"message": "sent"}, []),
    ({"status": 404, "json": {"error": "unknown"}}, {"ok": False, "error": "unknown"},
     ["[resend_email_code] Failed: {'status': 404, 'error': 'unknown'}"]),
    ({"status": 429, "json": {}}, {"ok": False, "error": "Failed to resend verification code."},
     ["[resend_email_code] Failed: {'status': 429}"]),
    ({"status": 500, **HTML}, {"ok": False, "error": "Invalid server response."},
     ["[resend_email_code] Invalid JSON response: <html>oops</html>"]),
])
def test_resend_email_code(client, game_server, errors, reply, result, logged):
    game_server.script("POST", "/auth/resend-email-code/", **reply)
    assert client.resend_email_code("a@b.c") == result
    assert errors() == logged


# --- account deletion ----------------------------------------------------------------------

@pytest.mark.parametrize("reply, status", [
    ({"status": 204}, "Account deleted."),
    ({"status": 302, "headers": {"Location": "/api/elsewhere/"}}, "Error cancel failed: "),
    ({"status": 404, "body": b"no such account"}, "Error cancel failed: no such account"),
])
def test_cancel_account_status_texts(client, game_server, reply, status):
    game_server.script("POST", "/account/cancel/", **reply)
    game_server.script("GET", "/elsewhere/", status=404)
    assert client.cancel_account() == status and client.status == status


def test_cancel_account_sends_its_body_with_the_common_fields(client, tokens, game_server, account):
    client.session_id, client.device_id = "s-1", "d-1"
    assert client.cancel_account("too_slow", "desktop", "2.0", "zh-hans") == "Account deleted."
    sent = game_server.requests_to("/account/cancel/")[0]
    assert sent.body == b'{"reason": "too_slow", "platform": "desktop", "app_version": "2.0", "locale": "zh-hans"}'
    assert sent.headers["authorization"] == "Bearer " + tokens.access_token
    assert (sent.headers["x-session-id"], sent.headers["x-device-id"], sent.headers["accept-language"]) == ("s-1", "d-1", "en")
    assert account.user_id not in game_server.world.accounts


def test_cancel_account_renews_an_expired_token_first(client, tokens, game_server, account):
    tokens.access_token = game_server.tokens.issue(account.user_id, "access", lifetime=-5)
    assert client.cancel_account() == "Account deleted."
    assert len(tokens.saved) == 1 and account.user_id not in game_server.world.accounts


@pytest.mark.parametrize("request_timeout, cancel_timeout, outcome", [
    (0.5, 10.0, "Account deleted."),   # the deletion waits longer than other calls
    (10.0, 0.5, "Error cancel: "),     # and only as long as its own time-out
])
def test_cancel_account_waits_for_its_own_time_out(netclient, client, game_server, monkeypatch, request_timeout,
                                                   cancel_timeout, outcome):
    assert (netclient._REQUEST_TIMEOUT, netclient._CANCEL_TIMEOUT) == (10.0, 30.0)
    monkeypatch.setattr(netclient, "_REQUEST_TIMEOUT", request_timeout)
    monkeypatch.setattr(netclient, "_CANCEL_TIMEOUT", cancel_timeout)
    game_server.script("POST", "/account/cancel/", status=204, delay=2.5)
    assert client.cancel_account().startswith(outcome)


def test_cancel_account_transport_failure(netclient, tokens, errors):
    client = netclient.NetClient(base_url=f"http://127.0.0.1:{unused_port()}", token_manager=tokens)
    status = client.cancel_account()
    assert status.startswith("Error cancel: ") and len(status) > len("Error cancel: ")
    assert errors() == [status]
