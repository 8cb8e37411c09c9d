"""The verification code dialog: its two modes, what the server's answers show, the sign-in
an accepted code completes, and its closing after 120 seconds."""
import threading

import pytest

from quorvan.popup_desk import buttons_of, tap, texts_of


@pytest.fixture
def code_dialog(quorvan, desk, table):
    class CodeDialog:
        popup = None

        def open(self, email, is_verify=False):
            quorvan.open_verify_code_popup(None, user_email=email, is_verify=is_verify)
            desk.settle()
            self.popup = desk.popups()[0]
            return self.popup

        @property
        def code_input(self):
            return self.popup.content.children[1]

        def type(self, digits):
            for box, digit in zip(self.code_input.boxes, digits):
                box.input.text = digit

        def digits(self):
            return "".join(box.input.text for box in self.code_input.boxes)

        def press(self, text):
            [button] = [b for b in buttons_of(self.popup) if b.text == text]
            tap(button)
            desk.settle()

        @property
        def status(self):
            return self.popup.content.children[-1].text

        @property
        def is_open(self):
            return self.popup in desk.popups()
    return CodeDialog()


@pytest.fixture
def sign_ins(quorvan, monkeypatch, code_dialog):
    """on_login_success replaced by a recorder that notes whether the dialog was still open."""
    made = []
    monkeypatch.setattr(quorvan, "on_login_success", lambda reply: made.append((reply, code_dialog.is_open)))
    return made


@pytest.mark.parametrize("device, size", [("phone", (0.5, 0.5)), ("desktop", (0.5, 0.4))])
@pytest.mark.parametrize("language, is_verify, texts", [
    ("ENG", True, ["Verify code", "Type/paste verification code to activate account and sign in.", "Verify",
                   "Resend Code", "Cancel"]),
    ("ENG", False, ["Verify code", "Type/paste verification code to sign in.", "Sign In", "Resend Code", "Cancel"]),
    ("CHN", True, ["验证码 激活", "请输入/粘贴 验证码 激活账号并登录。", "验证", "重发验证码", "取消"]),
    ("CHN", False, ["验证码 登录", "请输入/粘贴 验证码 登录。", "登录", "重发验证码", "取消"]),
])
def test_the_two_modes(quorvan, code_dialog, device, size, language, is_verify, texts):
    quorvan.language, quorvan.DEVICE_TYPE = language, device
    popup = code_dialog.open("a@example.com", is_verify)
    assert [popup.title] + list(dict.fromkeys(texts_of(popup.content))) == texts
    assert tuple(popup.size_hint) == size and popup.pos_hint == {"center_x": 0.5, "center_y": 0.6}


def test_an_incomplete_code_is_not_sent(quorvan, code_dialog, site_server, sign_ins):
    code_dialog.open("a@example.com")
    code_dialog.type("12345")
    seen = len(site_server.requests_to("/auth/verify-code/"))
    code_dialog.press("Sign In")
    assert code_dialog.status == "Code is not complete." and code_dialog.is_open
    assert len(site_server.requests_to("/auth/verify-code/")) == seen


def test_an_accepted_code_signs_in_then_closes(quorvan, code_dialog, site_server, account, sign_ins, signed_in):
    code = site_server.world.mail_code(account.email)
    code_dialog.open(account.email.upper(), is_verify=True)
    code_dialog.type(code)
    code_dialog.press("Verify")
    body = site_server.requests_to("/auth/verify-code/")[-1].json()
    assert body == {"email": account.email, "code": code, "language": quorvan.preferred_language,
                    "install_id": quorvan.INSTALL_ID}
    [(reply, still_open)] = sign_ins
    assert reply["message"] == "E-mail confirmed." and reply["access_token"] and still_open
    assert code_dialog.status == "E-mail confirmed." and not code_dialog.is_open


@pytest.mark.parametrize("answer, shown", [
    ({"status": 400, "json": {"error": {"code": ["验证码错误"], "email": "无效"}}},
     '{"code": ["验证码错误"], "email": "无效"}'),
    ({"status": 400, "json": {"error": ["过期", "重试"]}}, '["过期", "重试"]'),
    ({"status": 400, "json": {"error": "Invalid or expired code."}}, "Invalid or expired code."),
    ({"status": 400, "json": {}}, "Verification failed."),
    ({"status": 200, "json": {"message": "Code checked."}}, "Code checked."),
])
def test_refused_or_token_less_answers_keep_the_dialog_and_the_digits(quorvan, code_dialog, site_server, sign_ins,
                                                                      answer, shown):
    site_server.script("POST", "/auth/verify-code/", **answer)
    code_dialog.open("a@example.com")
    code_dialog.type("123456")
    code_dialog.press("Sign In")
    assert code_dialog.status == shown
    assert code_dialog.is_open and code_dialog.digits() == "123456" and sign_ins == []


@pytest.mark.parametrize("answer, shown", [
    ({"status": 200, "json": {"message": "A new code was sent to your e-mail."}}, "A new code was sent to your e-mail."),
    ({"status": 404, "json": {"error": "No account uses this e-mail address."}}, "No account uses this e-mail address."),
    ({"status": 500, "json": {}}, "Failed to resend verification code."),
    ({"status": 200, "body": b"<html>"}, "Invalid server response."),
])
def test_resend_shows_the_answer_and_changes_nothing_else(quorvan, code_dialog, site_server, answer, shown):
    site_server.script("POST", "/auth/resend-email-code/", **answer)
    code_dialog.open("a@example.com")
    code_dialog.type("12")
    code_dialog.press("Resend Code")
    assert (code_dialog.status, code_dialog.digits(), code_dialog.is_open) == (shown, "12", True)
    assert site_server.requests_to("/auth/resend-email-code/")[-1].json() == {"email": "a@example.com"}


def test_without_a_server_the_connection_error_shows(quorvan, code_dialog, monkeypatch):
    from support.http_standin import unused_port
    monkeypatch.setattr(quorvan, "api_client", quorvan.NetClient(base_url=f"http://127.0.0.1:{unused_port()}/api",
                                                                 token_manager=quorvan.token_manager))
    code_dialog.open("a@example.com")
    code_dialog.type("123456")
    code_dialog.press("Sign In")
    assert (code_dialog.status, code_dialog.digits()) == ("Connection not available. ", "123456")


@pytest.mark.parametrize("answer_late", [False, True])
def test_the_dialog_closes_120_seconds_after_opening_whatever_happens_meanwhile(quorvan, code_dialog, desk, clock,
                                                                                site_server, answer_late):
    site_server.script("POST", "/auth/resend-email-code/", status=200, json={"message": "Sent."})
    if answer_late:  # the settling then runs more frames of clock, as on a loaded machine
        release = site_server.hold("POST", "/auth/resend-email-code/")
        threading.Timer(0.5, release.set).start()
    opened_at = clock.now
    code_dialog.open("a@example.com")
    desk.after(100)
    code_dialog.press("Resend Code")
    clock.step(opened_at + 119.5 - clock.now)
    assert code_dialog.is_open
    desk.after(1)
    assert not code_dialog.is_open


def test_cancel_closes_and_the_dialog_is_collected(quorvan, code_dialog, desk, closed_dialog_collected):
    def opened():
        popup = code_dialog.open("a@example.com")
        code_dialog.press("Cancel")
        assert not code_dialog.is_open
        code_dialog.popup = None
        desk.after(121)  # the closing timer holds the popup until it comes due
        return popup
    assert closed_dialog_collected(opened)
