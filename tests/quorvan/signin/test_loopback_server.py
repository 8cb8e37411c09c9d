"""The loopback callback server over real HTTP on 127.0.0.1: what each request gets, what
the flow then holds, and when the serve loop ends."""
import socket
import threading
import time

import pytest

from quorvan.signin.flows import Browser, get, on_worker, page, port_open

DONE_EN = "Login complete. You can close this window now."
DONE_CN = "登录完成。您可以关闭此窗口。"
CANCELED_EN = "Login canceled or failed. You can close this window."
CANCELED_CN = "登录取消或失败。您可以关闭此窗口。"
MISMATCH_EN = "State mismatch. Please close this window and try again."
MISMATCH_CN = "状态不匹配。请关闭此窗口并重试。"
NO_CODE_EN = "Missing authorization code. Please try again."
NO_TOKEN_EN = "Missing login token. Please try again."
NO_TOKEN_CN = "缺少登录令牌。请重试。"


def flow_of(quorvan, mode):
    return quorvan.start_google_login_desktop if mode == "code" else quorvan.start_apple_login_desktop


def start_flow(quorvan, mode):
    return on_worker(flow_of(quorvan, mode), *(("client-1",) if mode == "code" else ()))


# (mode, language, query of the callback) -> status, page title, page message, what the flow returns
CASES = [
    ("code", "ENG", "code=c-1&state={state}", 200, "Done", DONE_EN, "code"),
    ("code", "CHN", "code=c-1&state={state}", 200, "Done", DONE_CN, "code"),
    ("code", "ENG", "code=first&code=second&state={state}", 200, "Done", DONE_EN, {"code": "first"}),
    ("code", "ENG", "code=a+b%2Fc&state={state}", 200, "Done", DONE_EN, {"code": "a b/c"}),
    ("code", "ENG", "error=access_denied&state=forged", 200, "Done", CANCELED_EN, {"error": "access_denied"}),
    ("code", "CHN", "error=access_denied", 200, "Done", CANCELED_CN, {"error": "access_denied"}),
    ("code", "ENG", "code=c-1", 400, "Error", MISMATCH_EN, {"error": "state_mismatch"}),
    ("code", "CHN", "code=c-1&state=forged", 400, "Error", MISMATCH_CN, {"error": "state_mismatch"}),
    ("code", "ENG", "code=c-1&state=", 400, "Error", MISMATCH_EN, {"error": "state_mismatch"}),
    ("code", "ENG", "code=&state={state}", 400, "Error", NO_CODE_EN, {"error": "missing_code"}),
    ("code", "ENG", "state={state}&code", 400, "Error", NO_CODE_EN, {"error": "missing_code"}),
    ("tokens", "ENG", "apple_login_ticket=T-1&platform=desktop&state={state}", 200, "Done", DONE_EN,
     {"provider": "apple", "platform": "desktop", "apple_login_ticket": "T-1", "state": "{state}"}),
    ("tokens", "ENG", "access_token=A-1&apple_login_ticket=T-1&state={state}", 200, "Done", DONE_EN,
     {"access_token": "A-1", "refresh_token": None}),
    ("tokens", "ENG", "refresh_token=R-1&access_token=A-1&state={state}", 200, "Done", DONE_EN,
     {"access_token": "A-1", "refresh_token": "R-1"}),
    ("tokens", "ENG", "id_token=I-1&state={state}", 200, "Done", DONE_EN,
     {"provider": "apple", "identity_token": "I-1", "id_token": "I-1", "code": None, "state": "{state}"}),
    ("tokens", "ENG", "id_token=I-2&identity_token=I-1&code=C-1&state={state}", 200, "Done", DONE_EN,
     {"provider": "apple", "identity_token": "I-1", "id_token": "I-1", "code": "C-1", "state": "{state}"}),
    ("tokens", "CHN", "state={state}&platform=desktop", 400, "Error", NO_TOKEN_CN, {"error": "missing_login_token"}),
    ("tokens", "ENG", "apple_login_ticket=T-1&state=forged", 400, "Error", MISMATCH_EN, {"error": "state_mismatch"}),
    ("tokens", "ENG", "error=user_cancelled_authorize", 200, "Done", CANCELED_EN,
     {"error": "user_cancelled_authorize"}),
]


@pytest.mark.parametrize("mode, language, query, status, title, message, returned", CASES)
def test_one_callback_decides_the_flow(quorvan, browser, secrets, mode, language, query, status, title, message,
                                       returned, monkeypatch):
    monkeypatch.setattr(quorvan, "language", language)
    seen = {}

    def script(browser, address):
        seen["state"] = Browser.state_of(address)
        loopback = Browser.loopback_of(address)
        seen["port"] = int(loopback.split(":")[2].split("/")[0])
        # Paths other than /callback are answered 204 and leave the loop serving.
        for other in ("/favicon.ico", "/", "/callback/", "/callbackx?code=c&state=" + seen["state"]):
            seen.setdefault("others", []).append(get(f"http://localhost:{seen['port']}{other}"))
        seen["reply"] = get(loopback + "?" + query.format(state=seen["state"]))
    browser.script = script
    secrets.update({"c-1", "T-1", "A-1", "R-1", "I-1", "I-2", "C-1", "first", "second"})
    thread, outcome = start_flow(quorvan, mode)
    thread.join(20)
    assert not thread.is_alive(), "the serve loop did not stop on the deciding request"
    browser.wait()
    got_status, headers, body = seen["reply"]
    assert (got_status, body) == (status, page(title, message))
    assert headers["content-type"] == "text/html; charset=utf-8"
    assert headers["content-length"] == str(len(body))
    for other_status, other_headers, other_body in seen["others"]:
        assert (other_status, other_body, "content-length" in other_headers) == (204, b"", False)
    if returned == "code":
        assert set(outcome["result"]) == {"code", "code_verifier", "redirect_uri"}
        assert outcome["result"]["code"] == "c-1"
        assert outcome["result"]["redirect_uri"] == f"http://localhost:{seen['port']}/callback"
    else:
        expected = {k: (v.format(state=seen["state"]) if isinstance(v, str) else v) for k, v in returned.items()}
        result = outcome["result"]
        assert {k: result[k] for k in expected} == expected
        if mode == "tokens" or "error" in expected:
            assert list(result) == list(expected)
    assert not port_open(seen["port"]), "the server was not closed"
    assert quorvan.OAuth_Callback_Local_Handler.flow_lock.locked() is False


def test_a_mode_other_than_code_or_tokens_is_refused(quorvan, monkeypatch):
    handler = quorvan.OAuth_Callback_Local_Handler
    from http.server import HTTPServer
    assert handler.begin_flow(mode="ticket", state="s-1")
    server = HTTPServer(("localhost", 0), handler)
    try:
        for language in ("ENG", "CHN"):
            monkeypatch.setattr(quorvan, "language", language)
            serving = threading.Thread(target=server.handle_request)
            serving.start()
            status, _, body = get(f"http://localhost:{server.server_address[1]}/callback?state=s-1&code=x")
            serving.join(5)
            assert (status, body) == (400, page("Error", "Invalid OAuth handler mode."))
            assert handler.auth_error == "invalid_oauth_handler_mode"
    finally:
        server.server_close()
        handler.end_flow()


def test_only_get_is_served_and_other_methods_change_nothing(quorvan, browser, secrets):
    seen = {}

    def script(browser, address):
        loopback = Browser.loopback_of(address)
        state = Browser.state_of(address)
        seen["post"] = get(loopback + f"?code=c-9&state={state}", method="POST")
        seen["fields"] = (quorvan.OAuth_Callback_Local_Handler.auth_code, quorvan.OAuth_Callback_Local_Handler.auth_error)
        seen["get"] = get(loopback + f"?code=c-10&state={state}")
    browser.script = script
    secrets.update({"c-9", "c-10"})
    thread, outcome = start_flow(quorvan, "code")
    thread.join(20)
    browser.wait()
    assert seen["post"][0] == 501
    assert seen["fields"] == (None, None)
    assert seen["get"][0] == 200 and outcome["result"]["code"] == "c-10"


def test_an_idle_connection_is_dropped_and_does_not_hold_the_server(quorvan, browser, secrets):
    seen = {}

    def script(browser, address):
        loopback = Browser.loopback_of(address)
        port = int(loopback.split(":")[2].split("/")[0])
        idle = socket.create_connection(("127.0.0.1", port))  # a pre-connect that never sends
        started = time.monotonic()
        seen["reply"] = get(loopback + f"?code=c-2&state={Browser.state_of(address)}")
        seen["waited"] = time.monotonic() - started
        idle.settimeout(5)
        seen["idle_end"] = idle.recv(1)
        idle.close()
    browser.script = script
    secrets.add("c-2")
    thread, outcome = start_flow(quorvan, "code")
    thread.join(20)
    browser.wait()
    assert seen["reply"][0] == 200 and outcome["result"]["code"] == "c-2"
    assert seen["idle_end"] == b""  # closed by the server
    assert seen["waited"] < 4.5


@pytest.mark.parametrize("mode, language, text", [
    ("code", "ENG", "No code received, sign in canceled or failed."),
    ("code", "CHN", "缺少授权代码，登录取消或失败了。"),
    ("tokens", "ENG", "No result received, sign in canceled or failed."),
    ("tokens", "CHN", "没有收到反馈结果，登录取消或失败了。"),
])
def test_the_deadline_ends_the_loop_and_closes_the_port(quorvan, browser, monkeypatch, mode, language, text):
    monkeypatch.setattr(quorvan, "language", language)
    browser.script = Browser.nothing
    thread, outcome = start_flow(quorvan, mode)
    for _ in range(100):
        if browser.opened:
            break
        time.sleep(0.05)
    port = int(Browser.loopback_of(browser.opened[0]).split(":")[2].split("/")[0])
    assert port_open(port)
    real = time.time
    monkeypatch.setattr(time, "time", lambda: real() + 301)
    thread.join(5)  # within one half-second wait, not five minutes
    assert not thread.is_alive()
    assert outcome["result"] == {"error": text}
    assert not port_open(port)
    assert not quorvan.OAuth_Callback_Local_Handler.flow_lock.locked()


def test_flow_state_is_taken_once_and_given_back(quorvan):
    handler = quorvan.OAuth_Callback_Local_Handler
    handler.end_flow()  # nothing active: no error
    assert not handler.flow_lock.locked()
    assert handler.begin_flow(mode="code", state="s-1") is True
    assert (handler.flow_active, handler.mode, handler.state_expected) == (True, "code", "s-1")
    handler.auth_code, handler.auth_error, handler.result = "old", "old", {"old": 1}
    assert handler.begin_flow(mode="tokens", state="s-2") is False
    assert (handler.mode, handler.state_expected, handler.auth_code) == ("code", "s-1", "old")
    handler.end_flow()
    assert (handler.flow_active, handler.state_expected, handler.auth_code) == (False, None, "old")
    assert handler.begin_flow(mode="tokens", state="s-3") is True
    assert (handler.auth_code, handler.auth_error, handler.result) == (None, None, None)
    handler.end_flow()
    for bad in ({"mode": 1, "state": "s"}, {"mode": "code", "state": None}):
        with pytest.raises(TypeError):
            handler.begin_flow(**bad)
    assert not handler.flow_lock.locked()


def test_quitting_while_the_browser_sign_in_waits_ends_the_program_at_once(run_startup):
    """The sign-in worker is not a daemon, so the interpreter waits for it when the main thread ends:
    the callback server must end then, not at its five-minute deadline."""
    started = time.monotonic()
    run = run_startup("""
import threading, time
opened = threading.Event()
quorvan.open_urls = lambda *urls: opened.set()
worker = threading.Thread(target=quorvan.start_google_login, args=("desktop", "client-1"), name="sign-in")
worker.start()
report(listening=opened.wait(20))
""", timeout=60)
    assert run.returncode == 0, run.stderr
    assert run["listening"] is True
    assert time.monotonic() - started < 40
