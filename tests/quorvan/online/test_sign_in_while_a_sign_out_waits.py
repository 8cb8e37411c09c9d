"""The running application signed in as one account, its sign-out waiting at a slow server
while the player signs in as another account: nothing the first account's sign-out sends
reaches the next account, and the next account's session is not ended by it."""
import uuid

from quorvan.online.conftest import run, sign_in_as_new_user, until
from quorvan.online.window_steps import button_in, held, press, sign_out, window_popups


def type_and_sign_in(quorvan, clock, email, password):
    """The sign-in dialog filled in and its Sign In pressed."""
    quorvan.open_login_popup(None)
    run(clock, 0.5)
    [popup] = [p for p in window_popups() if any(type(w).__name__ == "PasswordField" for w in p.walk())]
    inputs = [w for w in popup.walk(restrict=True) if type(w).__name__ == "RoundedInput"]
    inputs[0].text = email
    [field] = [w for w in popup.walk(restrict=True) if type(w).__name__ == "PasswordField"]
    [w for w in field.walk(restrict=True) if type(w).__name__ == "RoundedInput"][0].text = password
    press(button_in(popup, "Sign In"))
    return popup


def another_account(app_server, nickname, **fields):
    return app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname=nickname, **fields)


def test_a_sign_out_waiting_on_the_server_sends_nothing_as_the_account_signed_in_after_it(quorvan, application,
                                                                                         app_server, clock, held):
    sign_in_as_new_user(quorvan, app_server, clock)
    bo = another_account(app_server, "Bo", avatar="avatar_9.zip")
    gate = held("/profile/progress/", "PATCH")  # the sign-out's records upload
    sign_out(quorvan, clock, release=gate)  # it ends once the upload is answered
    popup = type_and_sign_in(quorvan, clock, bo.email, "secret77")
    until(clock, lambda: app_server.requests_to("/login/")[-1:] and app_server.requests_to("/login/")[-1].json()
          ["email"] == bo.email)
    run(clock, 0.5)
    gate.set()
    until(clock, lambda: quorvan.IS_LOGGED_IN and popup not in window_popups())
    run(clock, 1.0)
    assert (bo.nickname, bo.avatar) == ("Bo", "avatar_9.zip")
    # The refresh token the game keeps for Bo still renews his session.
    assert app_server.tokens.user_of(quorvan.token_manager.refresh_token, "refresh") == bo.user_id
