"""The account dialogs with a slow server: sign-in, registration, the password reset, the code
check and its resending, the sign-in's own session check and the sign-out wait on workers while
the window goes on drawing, and their answer shows when it comes; a dialog closed meanwhile takes
no answer, and a press while a request is on its way sends nothing more."""
import types

import pytest

from quorvan.popup_desk import buttons_of, tap
from support.held_answers import frames


class SignIns(list):
    """The replies on_login_success was called with; `real` is the module's own."""


@pytest.fixture
def sign_ins(quorvan, monkeypatch):
    made = SignIns()
    made.real = quorvan.on_login_success
    monkeypatch.setattr(quorvan, "on_login_success", made.append)
    yield made
    quorvan.token_manager.clear_tokens()


def press_in(popup, text):
    [button] = [b for b in buttons_of(popup) if b.text == text]
    return lambda: tap(button)


def code_popup(quorvan, desk, email, is_verify):
    quorvan.open_verify_code_popup(None, user_email=email, is_verify=is_verify)
    desk.settle()
    return desk.popups()[0]


def sign_in(quorvan, desk, dialog, account, site_server, sign_ins, caplog):
    popup = dialog.open()
    dialog.type(account.email, "secret77")
    return types.SimpleNamespace(lane="api", path="/login/", press=lambda: dialog.press("Sign In", settle=False),
                                 waiting="Logging in, please wait...",
                                 answered=lambda: len(sign_ins) == 1 and popup not in desk.popups())


def registration(quorvan, desk, dialog, account, site_server, sign_ins, caplog):
    dialog.open()
    dialog.type("newcomer@example.com", "secret77")
    site_server.script("POST", "/register/", status=400, json={"error": "Registration closed."})
    return types.SimpleNamespace(lane="api", path="/register/", press=lambda: dialog.press("Register", settle=False),
                                 waiting="Registering, please wait...",
                                 answered=lambda: dialog.status == "Registration closed.")


def password_reset(quorvan, desk, dialog, account, site_server, sign_ins, caplog):
    quorvan.SITE_BASE_URL = site_server.url
    dialog.open()
    dialog.type(account.email)
    return types.SimpleNamespace(
        lane="site", path="/auth/password-reset/", press=lambda: dialog.press("Forgot password", settle=False),
        waiting="If registered, \ncheck the email to reset your password.",
        # The dialog shows the same line while it waits; only the log tells the answer came.
        answered=lambda: [r.json()["email"] for r in site_server.http.requests_to("/auth/password-reset/")][-1:]
        == [account.email] and dialog.status == "If registered, \ncheck the email to reset your password."
        and any(r.getMessage().startswith("Password reset email sent:") for r in caplog.records))


def code_check(quorvan, desk, dialog, account, site_server, sign_ins, caplog):
    popup = code_popup(quorvan, desk, account.email, False)
    code = site_server.world.mail_code(account.email)
    for box, digit in zip(popup.content.children[1].boxes, code):
        box.input.text = digit
    return types.SimpleNamespace(lane="api", path="/auth/verify-code/", press=press_in(popup, "Sign In"), waiting=None,
                                 answered=lambda: len(sign_ins) == 1 and popup not in desk.popups())


def new_code(quorvan, desk, dialog, account, site_server, sign_ins, caplog):
    popup = code_popup(quorvan, desk, account.email, False)
    return types.SimpleNamespace(lane="api", path="/auth/resend-email-code/", press=press_in(popup, "Resend Code"),
                                 waiting=None,
                                 answered=lambda: popup.content.children[-1].text == "A new code was sent to your e-mail.")


def session_check(quorvan, desk, dialog, account, site_server, sign_ins, caplog):
    # The module's own completion of the sign-in, whose session check reads the profile.
    quorvan.on_login_success = sign_ins.real
    quorvan.check_user_info = lambda token_manager, api_client: api_client.get_data_profile()
    quorvan.set_game_parameters = lambda apiclient=None: None
    popup = dialog.open()
    dialog.type(account.email, "secret77")
    return types.SimpleNamespace(lane="api", method="GET", path="/dataprofile/",
                                 press=lambda: dialog.press("Sign In", settle=False), waiting=None,
                                 answered=lambda: quorvan.IS_LOGGED_IN and popup not in desk.popups())


def sign_out(quorvan, desk, dialog, account, site_server, sign_ins, caplog):
    quorvan.token_manager.save_tokens(*site_server.sign_in(account))
    quorvan.IS_LOGGED_IN = True
    popup = dialog.open()
    return types.SimpleNamespace(
        lane="api", path="/logout/", press=press_in(popup, "Yes"), waiting=None,
        answered=lambda: not quorvan.IS_LOGGED_IN and desk.message == "Logged out.")


@pytest.mark.parametrize("case", [sign_in, registration, password_reset, code_check, new_code, session_check,
                                  sign_out])
def test_the_request_waits_on_a_worker_and_its_answer_shows_when_it_comes(quorvan, desk, dialog, account, site_server,
                                                                        sign_ins, held, caplog, case):
    made = case(quorvan, desk, dialog, account, site_server, sign_ins, caplog)
    gate = held[made.lane](made.path, getattr(made, "method", "POST"))
    frames(desk.clock, 0.5, made.press)
    assert held[made.lane].let_go_by_backstop == []  # no frame waited for the held answer
    if made.waiting is not None:
        assert dialog.status == made.waiting
    assert not made.answered()
    gate.set()
    desk.settle()
    assert made.answered()


def test_a_dialog_closed_while_its_sign_in_waits_takes_no_answer(quorvan, desk, dialog, account, held, sign_ins):
    gate = held["api"]("/login/", "POST")
    popup = dialog.open()
    dialog.type(account.email, "secret77")
    dialog.press("Sign In", settle=False)
    frames(desk.clock, 0.5)
    dialog.press("Close", settle=False)
    status = dialog.status
    gate.set()
    desk.settle()
    assert sign_ins == [] and popup not in desk.popups() and dialog.status == status


def test_a_second_press_while_a_sign_in_waits_sends_nothing_more(quorvan, desk, dialog, account, site_server, held,
                                                                 sign_ins):
    gate = held["api"]("/login/", "POST")
    seen = {path: len(site_server.requests_to(path)) for path in ("/login/", "/register/")}
    dialog.open()
    dialog.type(account.email, "secret77")
    dialog.press("Sign In", settle=False)
    frames(desk.clock, 4.0)  # past the button's own interval
    dialog.press("Register", settle=False)
    dialog.press("Sign In", settle=False)
    frames(desk.clock, 0.5)
    gate.set()
    desk.settle()
    assert len(site_server.requests_to("/login/")) == seen["/login/"] + 1
    assert len(site_server.requests_to("/register/")) == seen["/register/"]
    assert len(sign_ins) == 1
