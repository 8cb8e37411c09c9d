"""The native Apple sign-in on iOS, through the fake bridge that answers from its own thread."""
import json
import logging
import threading
import types

import pytest

from support.http_standin import Reply

CANCEL_EN = "Apple sign in is canceled or failed. You can continue the game or try again."
CANCEL_CN = "Apple 登录取消了或失败了。您可以继续游戏或再试一次。"
MISSING = "This module for Sign in with Apple is only available on iOS."


class Outcomes:
    """The callback: each call with the thread it ran on."""

    def __init__(self):
        self.calls = []
        self.done = threading.Event()

    def __call__(self, success, data):
        self.calls.append((success, data, threading.current_thread()))
        self.done.set()

    def wait(self):
        assert self.done.wait(10), "no outcome"
        return self.calls[0][:2]


@pytest.fixture
def oauth(quorvan, on_ios, site_server):
    return quorvan.IOSMobileOAuth(api_client=quorvan.api_client, language="zh-hans", install_id="install-1")


def test_construction_loads_the_bridge(quorvan, on_ios, oauth):
    assert on_ios.frameworks == ["/System/Library/Frameworks/AuthenticationServices.framework"]
    assert (oauth.is_ios, oauth.AppleSignIn, oauth.callback) == (True, on_ios.apple, None)
    assert (oauth.language, oauth.install_id) == ("zh-hans", "install-1")


def test_without_the_bridge_a_start_finishes_at_once_on_a_timer_thread(quorvan, on_ios, caplog):
    on_ios.broken.add("QuorvanAppleSignInIOS")
    oauth = quorvan.IOSMobileOAuth()
    assert (oauth.is_ios, oauth.AppleSignIn, oauth.language) == (False, None, "en")
    assert any(r.getMessage().startswith("[IOSMobileOAuth] Apple Sign-In bridge unavailable: ")
               and r.levelno == logging.WARNING for r in caplog.records)
    outcomes = Outcomes()
    oauth.start_apple_login_ios(outcomes)
    assert outcomes.wait() == (False, {"error": MISSING})
    assert outcomes.calls[0][2] is not threading.current_thread()
    assert quorvan.IOSMobileOAuth._active_instance is None and oauth.callback is None


@pytest.mark.parametrize("answer, reply, expected", [
    (("success", '{"identity_token": "it-1"}'), None, (True, "tokens")),
    (("success", '{"id_token": "it-1", "user": "u"}'), None, (True, "tokens")),
    (("success", '{"identity_token": "", "id_token": "it-1"}'), None, (True, "tokens")),
    (("success", ""), None, (False, {"error": "Missing Apple identity token.", "raw": {}})),
    (("success", '{"user": "u"}'), None, (False, {"error": "Missing Apple identity token.", "raw": {"user": "u"}})),
    (("success", "[1, 2]"), None, (False, {"error": "Missing Apple identity token.", "raw": [1, 2]})),
    (("success", "{not json"), None, (False, "Invalid Apple login result: ")),
    (("success", '{"identity_token": "it-2"}'), Reply(status=200, json={"success": True}), (True, {"success": True})),
    (("success", '{"identity_token": "it-2"}'), Reply(status=200, json={"refresh_token": "rt-2"}),
     (True, {"refresh_token": "rt-2"})),
    (("success", '{"identity_token": "it-2"}'), Reply(status=400, json={"success": False, "error": "no"}),
     (False, {"success": False, "error": "no"})),
    (("error", "The user canceled it-3"), None, (False, {"error": CANCEL_EN})),
    (("raise", RuntimeError("no key window")), None, (False, {"error": "no key window"})),
])
def test_outcomes(quorvan, on_ios, oauth, site_server, secrets, answer, reply, expected):
    secrets.update({"it-1", "it-2", "rt-2"})
    site_server.world.apple_tickets["it-1"] = "ios.player@example.com"
    if reply is not None:
        site_server.script("POST", "/auth/apple/mobile/", reply)
    before = len(site_server.requests_to("/auth/apple/mobile/"))
    on_ios.apple.answer = answer
    outcomes = Outcomes()
    oauth.start_apple_login_ios(callback=outcomes)
    success, data = outcomes.wait()
    on_ios.apple.wait()
    want_success, want_data = expected
    assert success is want_success
    if want_data == "tokens":
        assert data["access_token"] and data["refresh_token"]
    elif isinstance(want_data, str):
        assert data["error"].startswith(want_data) and len(data) == 1
    else:
        assert data == want_data
    sent = site_server.requests_to("/auth/apple/mobile/")[before:]
    token_given = answer[0] == "success" and "it-" in answer[1]
    assert len(sent) == (1 if token_given else 0)
    if sent:
        body = json.loads(sent[0].body)
        assert (body["platform"], body["language"], body["install_id"]) == ("ios", "zh-hans", "install-1")
        assert body["id_token"].startswith("it-")
    caller, native = threading.current_thread(), on_ios.apple.answer_threads
    assert outcomes.calls[0][2] is not caller and all(outcomes.calls[0][2] is not t for t in native)
    assert len(outcomes.calls) == 1 and quorvan.IOSMobileOAuth._active_instance is None


def test_the_cancel_text_follows_the_interface_language(quorvan, on_ios, oauth, monkeypatch):
    monkeypatch.setattr(quorvan, "language", "CHN")
    on_ios.apple.answer = ("error", "canceled")
    outcomes = Outcomes()
    oauth.start_apple_login_ios(outcomes)
    assert outcomes.wait() == (False, {"error": CANCEL_CN})


def test_without_a_server_client_the_credential_is_the_outcome(quorvan, on_ios):
    oauth = quorvan.IOSMobileOAuth()
    on_ios.apple.answer = ("success", '{"identity_token": "x", "email": "e"}')
    outcomes = Outcomes()
    oauth.start_apple_login_ios(outcomes)
    assert outcomes.wait() == (True, {"identity_token": "x", "email": "e"})


def test_an_exchange_that_raises_is_logged_and_reported(quorvan, on_ios, caplog):
    def broken(**kwargs):
        raise ConnectionError("socket closed")
    oauth = quorvan.IOSMobileOAuth(api_client=types.SimpleNamespace(login_with_apple_backend=broken))
    on_ios.apple.answer = ("success", '{"identity_token": "x"}')
    outcomes = Outcomes()
    oauth.start_apple_login_ios(outcomes)
    assert outcomes.wait() == (False, {"error": "socket closed"})
    on_ios.apple.wait()
    logged = [r for r in caplog.records if r.getMessage() == "[IOSMobileOAuth] Backend Apple login failed."]
    assert logged and logged[0].exc_info


def test_a_late_or_repeated_answer_only_logs(quorvan, on_ios, oauth, caplog):
    on_ios.apple.answer = ("error", "canceled")
    outcomes = Outcomes()
    oauth.start_apple_login_ios(outcomes)
    outcomes.wait()
    on_ios.apple.wait()
    quorvan.IOSMobileOAuth.on_apple_signin_success('{"identity_token": "late"}')
    quorvan.IOSMobileOAuth.on_apple_signin_error("late error")
    assert len(outcomes.calls) == 1
    messages = [r.getMessage() for r in caplog.records if r.levelno == logging.WARNING]
    assert "[IOSMobileOAuth] Apple success received with no active instance" in messages
    assert "[IOSMobileOAuth] Apple error received with no active instance: late error" in messages


def test_a_new_start_replaces_the_pending_one(quorvan, on_ios, oauth):
    first, second = Outcomes(), Outcomes()
    oauth.start_apple_login_ios(first)
    oauth.start_apple_login_ios(second)
    quorvan.IOSMobileOAuth.on_apple_signin_error("canceled")
    assert second.wait() == (False, {"error": CANCEL_EN})
    assert first.calls == []


def test_apple_sign_in_on_ios_from_the_dialog_to_the_message_line(quorvan, on_ios, oauth, table, signed_in, clock,
                                                                  site_server, secrets, monkeypatch):
    monkeypatch.setattr(quorvan, "apple_oauth", oauth, raising=False)
    secrets.add("it-9")
    site_server.world.apple_tickets["it-9"] = "ios.player@example.com"
    on_ios.apple.answer = ("success", '{"identity_token": "it-9"}')
    quorvan.start_apple_login("ios")
    for _ in range(200):
        clock.step(0.01)
        if table.history[-1:] == ["Welcome back"]:
            break
        threading.Event().wait(0.01)
    assert table.history == ["Login successful.", "Welcome back"]
    assert signed_in[0][2] == "oauth"
