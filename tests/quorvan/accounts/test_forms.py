"""The sign-in form's requests: e-mail sign-in and registration, sign-in with a mailed code,
and the password reset sent straight to the site."""
import threading

import pytest

from support.http_standin import Reply, unused_port
from support.threads import Ticker


@pytest.fixture
def offline(quorvan, monkeypatch):
    """The server client pointed at a port nothing listens on."""
    client = quorvan.NetClient(base_url=f"http://127.0.0.1:{unused_port()}/api", token_manager=quorvan.token_manager)
    monkeypatch.setattr(quorvan, "api_client", client)
    return client


@pytest.fixture
def sign_ins(quorvan, monkeypatch):
    made = []
    monkeypatch.setattr(quorvan, "on_login_success", lambda reply: made.append(reply))
    return made


def code_dialogs(desk, login_popup):
    return [p for p in desk.popups() if p is not login_popup]


FIELD_CASES = [  # e-mail, password, shown; the e-mail test comes first
    ("", "", "Please enter a valid email address"),
    ("player", "secret77", "Please enter a valid email address"),
    ("jo.ann@example", "secret77", "Please enter a valid email address"),
    ("x@y.z@com", "secret77", "Please enter a valid email address"),
    ("a@b.c", "", "Password should be at least 6 characters"),
    ("a@b.c", "  12345  ", "Password should be at least 6 characters"),
]


@pytest.mark.parametrize("button", ["Sign In", "Register"])
@pytest.mark.parametrize("email, password, shown", FIELD_CASES)
def test_typed_fields_are_checked_before_anything_is_sent(quorvan, dialog, site_server, button, email, password,
                                                          shown):
    seen = len(site_server.requests)
    dialog.open()
    dialog.type(email, password)
    dialog.press(button)
    assert dialog.status == shown and dialog.is_open
    assert len(site_server.requests) == seen


# Each form: its button and refusal in English, then in Chinese.
FORMS = [
    ("Sign In", "Please enter a valid email address", "登录", "请输入有效的电子邮件地址"),
    ("Register", "Please enter a valid email address", "注册", "请输入有效的电子邮件地址"),
    ("Login with code", "Please enter a valid email address", "验证码登录", "请输入有效的电子邮件地址"),
    ("Forgot password", "Please enter a valid email", "忘记密码", "请输入有效的电子邮件"),
]


@pytest.mark.parametrize("language", ["ENG", "CHN"])
@pytest.mark.parametrize("form", FORMS, ids=[form[0] for form in FORMS])
@pytest.mark.parametrize("email", ["a\x00b@example.com", "a\x00b\x01\x07\x1b[31m\x7f\r\n\tc@example.com",
                                   "jo@exam\nple.com", "jo\x85ann@example.com"],
                         ids=["NUL", "control characters", "line feed", "C1"])
def test_an_address_holding_a_control_character_is_refused_before_anything_is_sent(quorvan, dialog, site_server,
                                                                                   language, form, email):
    quorvan.language = language
    button, shown = form[2:] if language == "CHN" else form[:2]
    seen = len(site_server.http.requests)
    dialog.open()
    dialog.type(email, "secret77")
    dialog.press(button)
    assert dialog.status == shown and dialog.is_open
    assert len(site_server.http.requests) == seen


def test_the_check_texts_follow_the_language(quorvan, dialog):
    quorvan.language = "CHN"
    dialog.open()
    dialog.type("a@b.c", "12345")
    dialog.press("注册")
    assert dialog.status == "密码至少需要6个字符"
    dialog.type("ab.c", "")
    dialog.desk.after(5)
    dialog.press("登录")
    assert dialog.status == "请输入有效的电子邮件地址"


def test_sign_in_shows_the_waiting_text_then_signs_in_and_closes(quorvan, dialog, desk, site_server, account,
                                                                 sign_ins):
    quorvan.language = "CHN"
    dialog.open()
    dialog.type(f"  {account.email} ", " secret77 ")
    dialog.press("登录", settle=False)
    assert dialog.status == "登录中，请稍候..." and sign_ins == []
    desk.settle()
    assert site_server.requests_to("/login/")[-1].json() == {
        "email": account.email, "password": "secret77", "language": "zh-hans", "install_id": quorvan.INSTALL_ID}
    [reply] = sign_ins
    assert reply["access_token"] and reply["message"] == "Signed in." and dialog.status == "Signed in."
    assert not dialog.is_open


@pytest.mark.parametrize("answer, shown", [
    (None, "Invalid e-mail or password."),
    (Reply(status=200, json={"message": "Check your mail first."}), "An unexpected error occurred."),  # no tokens
])
def test_a_refused_sign_in_keeps_the_dialog(quorvan, dialog, site_server, account, sign_ins, answer, shown):
    if answer is not None:
        site_server.script("POST", "/login/", answer)
    dialog.open()
    dialog.type(account.email, "wrong-password")
    dialog.press("Sign In")
    assert (dialog.status, dialog.is_open, sign_ins) == (shown, True, [])


def test_sign_in_without_a_server(quorvan, dialog, offline, sign_ins):
    dialog.open()
    dialog.type("a@b.c", "secret77")
    dialog.press("Sign In")
    assert (dialog.status, dialog.is_open, sign_ins) == ("Login failed", True, [])


@pytest.mark.parametrize("stored, sent", [("Player", "jo.ann"), ("", "jo.ann"), (None, "jo.ann"), ("小林", "小林")])
def test_registration_proposes_a_nickname(quorvan, dialog, desk, site_server, stored, sent):
    if stored is None:
        del quorvan.params["nickname"]
    else:
        quorvan.params["nickname"] = stored
    site_server.script("POST", "/register/", status=400, json={"error": "closed"})
    dialog.open()
    dialog.type("jo.ann@example.com", "secret77")
    dialog.press("Register", settle=False)
    assert dialog.status == "Registering, please wait..."
    desk.settle()
    body = site_server.requests_to("/register/")[-1].json()
    assert body == {"email": "jo.ann@example.com", "password": "secret77", "nickname": sent,
                    "language": "en", "app_name": "Quorvan"}


@pytest.mark.parametrize("answer, shown", [
    (Reply(status=201, json={"message": "Registration successful."}), "Registration successful."),
    (Reply(status=201, body=b"created", headers={"Content-Type": "text/plain"}), ""),
    (Reply(status=200, json={}), ""),
])
def test_a_registration_opens_the_activation_dialog_over_the_form(quorvan, dialog, desk, site_server, answer, shown):
    site_server.script("POST", "/register/", answer)
    ok_button = quorvan.RoundedButtonImg(text="OK", disabled=True)
    quorvan.warning_popup_OK = ok_button
    popup = dialog.open()
    dialog.type("new@example.com", "secret77")
    dialog.press("Register")
    assert dialog.status == shown and dialog.is_open and ok_button.disabled is False
    [code_dialog] = code_dialogs(desk, popup)
    assert code_dialog.title == "Verify code"
    assert "activate account" in code_dialog.content.children[-1].text


@pytest.mark.parametrize("answer, shown", [
    (Reply(status=500, json={}), "Error 500"),
    (Reply(status=502, body=b"<html>bad gateway</html>"), "An unexpected error occurred."),
    (Reply(status=400, json={"error": {"email": ["E1", "E2"], "password": ["P1"]}}), "E1P1"),
    (Reply(status=400, json={"error": {"password": ["This password is too short."]}}), "This password is too short."),
    (Reply(status=400, json={"error": {"non_field_errors": ["名字已被占用"]}}), '{"non_field_errors": ["名字已被占用"]}'),
    (Reply(status=400, json={"error": "Registration closed."}), "Registration closed."),
    (Reply(status=201, json={"error": "Mail server down."}), "Mail server down."),
    (Reply(status=409, json={"message": "Already registered."}), "Already registered."),
])
def test_a_failed_registration_shows_and_logs_its_error(quorvan, dialog, desk, site_server, caplog, answer, shown):
    site_server.script("POST", "/register/", answer)
    popup = dialog.open()
    dialog.type("new@example.com", "secret77")
    caplog.clear()
    dialog.press("Register")
    desk.after(1)
    assert dialog.status == shown and code_dialogs(desk, popup) == []
    assert [r.getMessage() for r in caplog.records if r.levelname == "WARNING"] == [shown]


def test_registration_without_a_server(quorvan, dialog, desk, offline):
    popup = dialog.open()
    dialog.type("new@example.com", "secret77")
    dialog.press("Register")
    desk.after(1)
    assert dialog.status == "Connection not available. " and code_dialogs(desk, popup) == []


def test_registration_on_the_server_then_activation(quorvan, dialog, desk, site_server, sign_ins):
    popup = dialog.open()
    email = "fresh-player@example.com"
    dialog.type(email, "secret7788")
    dialog.press("Register")
    [code_dialog] = code_dialogs(desk, popup)
    for box, digit in zip(code_dialog.content.children[1].boxes, site_server.world.mail_codes[email]):
        box.input.text = digit
    from quorvan.popup_desk import buttons_of, tap
    tap([b for b in buttons_of(code_dialog) if b.text == "Verify"][0])
    desk.settle()
    assert [reply["message"] for reply in sign_ins] == ["E-mail confirmed."]
    assert code_dialog not in desk.popups() and dialog.is_open
    with site_server.world.lock:
        site_server.world.accounts.pop(site_server.world.account_by_email(email).user_id)


def test_code_sign_in_mails_a_code_from_a_worker_then_changes_dialogs(quorvan, dialog, desk, site_server, account,
                                                                      wait_for, monkeypatch):
    workers = []
    real_thread = threading.Thread

    def noted(*args, **kwargs):
        thread = real_thread(*args, **kwargs)
        if kwargs.get("name") == "background The sign-in code":
            workers.append(thread)
        return thread
    monkeypatch.setattr(threading, "Thread", noted)
    popup = dialog.open()
    dialog.type(f" {account.email} ", "x")
    dialog.press("Login with code", settle=False)
    assert dialog.status == "Sending verification code to your email."
    wait_for(lambda: dialog.status != "Sending verification code to your email.")
    assert [w.daemon for w in workers] == [False]  # the interpreter waits for it before it finalizes
    assert dialog.status == "A new code was sent to your e-mail." and dialog.is_open
    desk.clock.step(0.3)  # the message stays readable for half a second
    assert dialog.is_open and code_dialogs(desk, popup) == []
    desk.after(0.3)
    [code_dialog] = code_dialogs(desk, popup)
    assert not dialog.is_open
    assert "to sign in" in code_dialog.content.children[-1].text
    assert site_server.requests_to("/auth/resend-email-code/")[-1].json() == {"email": account.email}


@pytest.mark.parametrize("case", ["unknown address", "no server"])
def test_a_code_that_could_not_be_mailed_keeps_the_form(quorvan, dialog, desk, site_server, wait_for, request, case):
    if case == "no server":
        request.getfixturevalue("offline")
    popup = dialog.open()
    dialog.type("nobody@example.com")
    dialog.press("Login with code")
    wait_for(lambda: dialog.status != "Sending verification code to your email.")
    desk.after(1)
    shown = "No account uses this e-mail address." if case == "unknown address" else "Connection not available. "
    assert (dialog.status, dialog.is_open, code_dialogs(desk, popup)) == (shown, True, [])


def test_code_sign_in_checks_the_address_only(quorvan, dialog, site_server):
    seen = len(site_server.requests)
    dialog.open()
    dialog.type("someone@example", "")
    dialog.press("Login with code")
    assert dialog.status == "Please enter a valid email address" and len(site_server.requests) == seen


RESET_TEXT = {"ENG": "If registered, \ncheck the email to reset your password.", "CHN": "如果已注册，\n请查收重置密码的邮件。"}


@pytest.mark.parametrize("language, sent_language", [("ENG", "en"), ("CHN", "zh-hans")])
def test_reset_posts_straight_to_the_site(quorvan, dialog, site_server, account, caplog, language, sent_language):
    quorvan.language = language
    dialog.open()
    quorvan.language = "ENG"  # the request keeps the dialog's language; the text follows the interface
    dialog.type(f" {account.email} ", "")
    dialog.press("忘记密码" if language == "CHN" else "Forgot password")
    [request] = site_server.http.requests_to("/auth/password-reset/")[-1:]
    assert request.json() == {"email": account.email, "language": sent_language}
    assert request.headers["content-type"] == "application/json"
    assert not {"authorization", "accept-language", "x-session-id", "x-device-id"} & set(request.headers)
    assert dialog.status == RESET_TEXT["ENG"] and dialog.is_open
    assert (account.email, sent_language) in site_server.world.password_reset_mails
    assert any(r.levelname == "INFO" and r.getMessage().startswith("Password reset email sent:") for r in caplog.records)


@pytest.fixture
def reset_site(quorvan, http_standin, monkeypatch):
    monkeypatch.setattr(quorvan, "SITE_BASE_URL", http_standin.url)
    monkeypatch.setattr(quorvan, "_PASSWORD_RESET_TIMEOUT", 0.5)
    return http_standin


@pytest.mark.parametrize("reply, shown, level, logged", [
    (Reply(status=400, json={"error": "bad"}), RESET_TEXT["ENG"], "WARNING", 'Password reset failed: 400 {"error": "bad"}'),
    (Reply(status=200, body=b"ok", headers={"Content-Type": "text/plain"}), RESET_TEXT["ENG"], "ERROR", "Error: "),
    (Reply(status=200, body=b"[" * 100_000 + b"]" * 100_000), RESET_TEXT["ENG"], "ERROR", "Error: "),  # too deep
    (Reply(status=200, json={"detail": "sent"}, delay=1.5), "Connection not available. ", "ERROR", "Error: "),
])
def test_reset_answers_are_logged_and_only_a_failed_send_is_shown(quorvan, dialog, reset_site, caplog, reply, shown,
                                                                  level, logged):
    reset_site.script("POST", "/auth/password-reset/", reply)
    dialog.open()
    dialog.type("a@b.c")
    caplog.clear()
    dialog.press("Forgot password")
    assert dialog.status == shown
    assert [r.getMessage() for r in caplog.records if r.levelname == level and r.getMessage().startswith(logged)]
    assert not any("a@b.c" in r.getMessage() for r in caplog.records)


def test_reset_with_nothing_listening(quorvan, dialog, monkeypatch, caplog):
    monkeypatch.setattr(quorvan, "SITE_BASE_URL", f"http://127.0.0.1:{unused_port()}")
    quorvan.language = "CHN"
    dialog.open()
    dialog.type("a@b.c")
    dialog.press("忘记密码")
    assert dialog.status == "无法连接到服务器。"
    assert [r.levelname for r in caplog.records if r.getMessage().startswith("Error: ")] == ["ERROR"]


def test_reset_checks_the_address_and_waits_without_the_lock(quorvan, dialog, reset_site, desk):
    dialog.open()
    dialog.type("a@example")
    dialog.press("Forgot password")
    assert dialog.status == "Please enter a valid email" and reset_site.requests == []
    reset_site.script("POST", "/auth/password-reset/", Reply(status=200, json={}, delay=0.3))
    dialog.type("a@example.com")
    desk.after(2)
    with Ticker() as ticker:
        dialog.press("Forgot password")
    assert ticker.ticks > 20
