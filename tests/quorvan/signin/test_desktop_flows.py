"""Whole desktop sign-ins as the sign-in dialog starts them: the browser is played from the
address open_urls got, against the stand-in authorization endpoint and the stand-in game
server (its Apple start page and its Google exchange, which checks the PKCE verifier)."""
import base64
import hashlib
import json
import threading
from urllib.parse import parse_qsl, urlsplit

import pytest

from quorvan.signin.flows import Browser, finish, on_worker, page, send_callback


def exchange_bodies(server, path):
    return [json.loads(r.body) for r in server.requests_to(path)]


def test_google_signs_in_through_the_browser_and_the_game_server(quorvan, table, signed_in, browser, endpoints, clock):
    before = len(endpoints.requests_to("/auth/google/callback/"))
    thread, outcome = on_worker(quorvan.start_google_login, "desktop", "quorvan-google-desktop")
    finish(thread, clock)
    browser.wait()
    assert outcome == {"result": None}
    address = browser.opened[0]
    assert address.startswith(endpoints.google_auth_endpoint + "?client_id=quorvan-google-desktop&redirect_uri=http%3A%2F%2Flocalhost%3A")
    assert "&scope=openid+email+profile&" in address and "&code_challenge_method=S256&prompt=select_account" in address
    statuses = [(urlsplit(a).path, status) for a, status, _, _ in browser.visits]
    assert statuses == [("/o/oauth2/v2/auth", 302), ("/favicon.ico", 204), ("/callback", 200)]
    assert browser.visits[-1][3] == page("Done", "Login complete. You can close this window now.")
    # The exchange posted what the flow received, and the verifier matched the challenge.
    body = exchange_bodies(endpoints, "/auth/google/callback/")[before:][0]
    assert list(body) == ["code", "code_verifier", "redirect_uri", "install_id", "platform", "language"]
    query = dict(parse_qsl(urlsplit(address).query))
    assert body["redirect_uri"] == query["redirect_uri"] and body["platform"] == "desktop"
    assert body["install_id"] == quorvan.INSTALL_ID and body["language"] == quorvan.preferred_language
    (answer, thread_name, method), = signed_in
    assert set(answer) >= {"access_token", "refresh_token"}
    assert thread_name == "sign-in-worker" and method == "oauth"
    assert table.history == ["Login successful.", "Welcome back"]
    assert quorvan.LOGGED_IN_METHOD == "oauth"


def test_apple_signs_in_through_the_game_servers_start_page(quorvan, table, signed_in, browser, endpoints, clock, caplog):
    thread, outcome = on_worker(quorvan.start_apple_login, "desktop")
    finish(thread, clock)
    browser.wait()
    assert outcome == {"result": None}
    address = browser.opened[0]
    assert address.startswith(endpoints.apple_start_endpoint + "?platform=desktop&local_redirect_uri=http%3A%2F%2Flocalhost%3A")
    assert [name for name, _ in parse_qsl(urlsplit(address).query)] == ["platform", "local_redirect_uri", "desktop_state"]
    assert [status for _, status, _, _ in browser.visits] == [302, 204, 200]
    (answer, _, method), = signed_in
    assert answer["access_token"] and method == "oauth"
    assert table.history == ["Login successful.", "Welcome back"]
    lines = [r.getMessage() for r in caplog.records if r.name == "quorvan"]
    port = urlsplit(Browser.loopback_of(address)).port
    expected = ["start apple login desktop", "start_apple_login_desktop: platform is desktop",
                "start_apple_login_desktop: trying",
                f"start_apple_login_desktop: redirect_uri is http://localhost:{port}/callback",
                f"start_apple_login_desktop: auth_url is {endpoints.apple_start_endpoint}",
                "callback_result obtained: ['provider', 'platform', 'apple_login_ticket', 'state']"]
    assert [line for line in lines if line in expected] == expected


BUSY = {"ENG": "Another sign-in is still waiting in the browser. Finish it first.",
        "CHN": "另一个登录仍在浏览器中等待。请先完成它。"}


@pytest.mark.parametrize("start, second, language", [("google", "apple", "ENG"), ("apple", "google", "ENG"),
                                                     ("google", "apple", "CHN")])
def test_a_second_flow_is_refused_at_once_and_the_first_goes_on(quorvan, table, signed_in, browser, endpoints, clock,
                                                                monkeypatch, start, second, language):
    """The refusal reads as a sentence in the game's language, not as its code."""
    monkeypatch.setattr(quorvan, "language", language)
    go = threading.Event()

    def held_then_provider(browser, address):
        go.wait(20)
        Browser.via_provider(browser, address)
    browser.script = held_then_provider
    run = {"google": (quorvan.start_google_login, "desktop", "quorvan-google-desktop"),
           "apple": (quorvan.start_apple_login, "desktop")}
    first, _ = on_worker(*run[start])
    while not browser.opened:
        clock.step(0.01)
        first.join(0.01)
    refused, outcome = on_worker(*run[second])
    finish(refused, clock)
    try:
        assert table.text == BUSY[language]
        assert len(browser.opened) == 1 and signed_in == []
    finally:  # the first flow ends whatever the checks found, so it holds up no later test
        go.set()
        finish(first, clock)
    assert table.history[0] == BUSY[language] and len(table.history) == 3
    assert len(signed_in) == 1


@pytest.mark.parametrize("provider, script, refusal, shown", [
    ("google", Browser.via_provider, "access_denied", "access_denied"),
    ("apple", Browser.via_provider, "user_cancelled_authorize", "user_cancelled_authorize"),
    ("google", send_callback("code=c-5&state=forged"), None, "state_mismatch"),
    ("apple", send_callback("apple_login_ticket=t-5"), None, "state_mismatch"),
    ("apple", send_callback("access_token=a-5&refresh_token=r-5&state={state}"), None, "Missing Apple login ticket."),
    ("apple", send_callback("platform=desktop&state={state}"), None, "missing_login_token"),
    ("google", send_callback("state={state}"), None, "missing_code"),
])
def test_a_failed_flow_shows_its_text_and_signs_nobody_in(quorvan, table, signed_in, browser, endpoints, clock, secrets,
                                                          provider, script, refusal, shown):
    secrets.update({"c-5", "t-5", "a-5", "r-5"})
    endpoints.world.provider_refusal = refusal
    browser.script = script
    before = len(endpoints.requests)
    start = (quorvan.start_google_login, "desktop", "cid") if provider == "google" else (quorvan.start_apple_login, "desktop")
    thread, _ = on_worker(*start)
    finish(thread, clock)
    assert table.history == [shown]
    assert signed_in == [] and quorvan.LOGGED_IN_METHOD == "pass"
    assert len(endpoints.requests) == before  # no exchange was tried


def test_a_new_flow_after_a_failed_one_starts_clean(quorvan, table, signed_in, browser, endpoints, clock):
    browser.script = send_callback("state=forged")
    thread, _ = on_worker(quorvan.start_google_login, "desktop", "cid")
    finish(thread, clock)
    assert table.text == "state_mismatch"
    browser.script = Browser.via_provider
    thread, _ = on_worker(quorvan.start_google_login, "desktop", "quorvan-google-desktop")
    finish(thread, clock)
    assert table.history == ["state_mismatch", "Login successful.", "Welcome back"]


def test_an_error_while_the_server_opens_still_frees_the_flow(quorvan, browser, monkeypatch):
    import http.server

    def refuse(*args, **kwargs):
        raise OSError("no free port")
    monkeypatch.setattr(http.server, "HTTPServer", refuse)
    with pytest.raises(OSError):
        quorvan.start_google_login_desktop("cid")
    with pytest.raises(OSError):
        quorvan.start_apple_login("desktop")
    assert browser.opened == []
    assert not quorvan.OAuth_Callback_Local_Handler.flow_lock.locked()


def test_pkce_pair_and_b64url(quorvan):
    for _ in range(20):
        verifier, challenge = quorvan.make_pkce()
        assert len(verifier) == len(challenge) == 43
        assert not set("=+/") & set(verifier + challenge)
        digest = hashlib.sha256(verifier.encode()).digest()
        assert challenge == base64.urlsafe_b64encode(digest).rstrip(b"=").decode()
    assert quorvan._b64url(b"\xfb\xff") == "-_8"
    assert len(quorvan._b64url(bytes(32))) == 43 and len(quorvan._b64url(bytes(16))) == 22
    with pytest.raises(TypeError):
        quorvan._b64url("text")
    with pytest.raises(TypeError):
        quorvan.start_google_login_desktop(123)
