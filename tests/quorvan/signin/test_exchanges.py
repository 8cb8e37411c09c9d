"""What the exchanges with the game server show, and who ends up signed in."""
import logging
import threading
import types

import pytest

from support.http_standin import Reply

GOOGLE = "/auth/google/callback/"
APPLE = "/auth/apple/mobile/"


def valid_google_code(server, code="gc-1"):
    server.world.google_codes[code] = "g.player@example.com"
    return {"code": code, "code_verifier": "v" * 43, "redirect_uri": "http://localhost:1/callback"}


@pytest.mark.parametrize("language, record, reply, shown, signs_in", [
    ("ENG", {"error": "access_denied"}, None, "access_denied", False),
    ("ENG", {"error": ""}, None, "", False),
    ("ENG", {"provider": "google", "state": "s"}, None, "Login failed.", False),  # no code: nothing is sent
    ("ENG", "valid", None, "Login successful.", True),
    ("CHN", "valid", None, "登录成功。", True),
    ("ENG", {"code": "unknown", "code_verifier": "v", "redirect_uri": "r"}, None, "invalid_grant", False),
    ("CHN", "valid", Reply(status=200, json={"message": "ok"}), "登录失败。", False),
    ("ENG", "valid", Reply(status=201, json={"access_token": "", "refresh_token": "r"}), "Login failed.", False),
    ("ENG", "valid", Reply(status=500, body=b"<html>down</html>"), "An unexpected error occurred.", False),
    ("ENG", "valid", Reply(status=400, json={"error": {"code": ["expired"]}}), "{'code': ['expired']}", False),
    # Errors from the redirect or the server are cut to what the message line holds.
    ("ENG", {"error": "denied " * 1000}, None, ("denied " * 1000)[:79] + "…", False),
    ("ENG", "valid", Reply(status=400, json={"error": "😀" * 5000}), "😀" * 79 + "…", False),
])
def test_login_with_google(quorvan, site_server, table, signed_in, monkeypatch, language, record, reply, shown,
                           signs_in):
    monkeypatch.setattr(quorvan, "language", language)
    if record == "valid":
        record = valid_google_code(site_server)
    if reply is not None:
        site_server.script("POST", GOOGLE, reply)
    before = len(site_server.requests_to(GOOGLE))
    quorvan.login_with_google("desktop", record)
    sent = len(site_server.requests_to(GOOGLE)) - before
    assert sent == (1 if "code" in record and "error" not in record else 0)
    assert table.history[:1] == [shown]
    assert (len(signed_in), quorvan.LOGGED_IN_METHOD) == ((1, "oauth") if signs_in else (0, "pass"))
    if signs_in:
        assert signed_in[0][0]["access_token"]


def test_login_with_google_takes_records_only(quorvan, table):
    with pytest.raises(TypeError):
        quorvan.login_with_google("desktop", [("error", "x")])


@pytest.mark.parametrize("platform, record, reply, shown, signs_in", [
    ("desktop", {"error": ""}, None, "", False),
    ("android", {"provider": "apple", "error": "state_mismatch"}, None, "state_mismatch", False),
    ("desktop", {"access_token": "a-7", "refresh_token": None}, None, "Missing Apple login ticket.", False),
    ("android", "ticket", None, "Login successful.", True),
    ("desktop", {"provider": "apple", "apple_login_ticket": "unknown", "state": "s"}, None,
     "The Apple sign-in could not be confirmed.", False),
    ("desktop", "ticket", Reply(status=200, json={"success": True}), "Login failed.", False),
    ("desktop", "ticket", Reply(status=502, body=b"bad gateway"), "Apple login failed with status 502", False),
])
def test_login_with_apple(quorvan, site_server, table, signed_in, secrets, platform, record, reply, shown, signs_in):
    secrets.add("a-7")
    if record == "ticket":
        site_server.world.apple_tickets["at-7"] = "a.player@example.com"
        record = {"provider": "apple", "apple_login_ticket": "at-7", "state": "s-7"}
    if reply is not None:
        site_server.script("POST", APPLE, reply)
    before = len(site_server.requests_to(APPLE))
    quorvan.login_with_apple(platform, record)
    sent = len(site_server.requests_to(APPLE)) - before
    assert sent == (1 if record.get("apple_login_ticket") and "error" not in record else 0)
    assert table.history[:1] == [shown]
    assert (len(signed_in), quorvan.LOGGED_IN_METHOD) == ((1, "oauth") if signs_in else (0, "pass"))


@pytest.mark.parametrize("language, success, data, shown, signs_in", [
    ("ENG", False, {"error": "Apple sign in is canceled or failed."}, "Apple sign in is canceled or failed.", False),
    ("CHN", False, {}, "Apple login failed.", False),
    ("ENG", False, {"success": False, "error": None}, "Apple login failed.", False),
    ("ENG", True, {"access_token": "a-8", "refresh_token": "r-8"}, "Login successful.", True),
    ("CHN", True, {"access_token": "a-8"}, "登录成功。", True),
    ("ENG", True, {"success": True}, "Login failed.", False),
    ("ENG", True, {"refresh_token": "r-8"}, "Login failed.", False),
])
def test_on_apple_login_result(quorvan, table, signed_in, secrets, monkeypatch, language, success, data, shown,
                               signs_in):
    secrets.update({"a-8", "r-8"})
    monkeypatch.setattr(quorvan, "language", language)
    quorvan.on_apple_login_result(success, data)
    assert table.history[:1] == [shown]
    assert [call[0] for call in signed_in] == ([data] if signs_in else [])


def test_off_the_ui_thread_the_text_is_posted_before_the_welcome(quorvan, table, signed_in, clock):
    worker = threading.Thread(target=quorvan.on_apple_login_result, args=(True, {"access_token": "a", "refresh_token": "r"}),
                              name="timer")
    worker.start()
    worker.join(10)
    assert table.history == []  # nothing changed off the UI thread
    assert signed_in[0][1:] == ("timer", "oauth")
    clock.step(0, frames=2)
    assert table.history == ["Login successful.", "Welcome back"]


def test_start_apple_login_dispatches_by_exact_platform(quorvan, caplog, monkeypatch):
    calls = []
    monkeypatch.setattr(quorvan, "mobile_oauth", types.SimpleNamespace(
        start_apple_login_mobile=lambda **kw: calls.append(("mobile", kw)) or {"ok": True}), raising=False)
    monkeypatch.setattr(quorvan, "apple_oauth", types.SimpleNamespace(
        start_apple_login_ios=lambda **kw: calls.append(("ios", kw))), raising=False)
    assert quorvan.start_apple_login("android") == {"ok": True}
    assert quorvan.start_apple_login("ios") is None
    assert calls == [("mobile", {"platform": "android"}), ("ios", {"callback": quorvan.on_apple_login_result})]
    for other in ("Desktop", "web", ""):
        assert quorvan.start_apple_login(other) is None
    assert len(calls) == 2
    lines = [r.getMessage() for r in caplog.records if r.levelno == logging.INFO and r.name == "quorvan"]
    assert lines[-3:] == ["[Apple Sign In] invalide platform: Desktop", "[Apple Sign In] invalide platform: web",
                          "[Apple Sign In] invalide platform: "]
