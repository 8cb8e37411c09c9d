"""A sign-in dialog closed while its sign-in waits at a slow server: the game stays signed out,
and it keeps nothing of the account the server then answered for, so the next start does not
sign that account in either."""
import pytest

from support.held_answers import frames


@pytest.fixture
def forgetful(quorvan):
    yield
    quorvan.token_manager.clear_tokens()


def test_a_dialog_closed_while_its_sign_in_waits_keeps_no_tokens(quorvan, desk, dialog, account, held, forgetful):
    gate = held["api"]("/login/", "POST")
    dialog.open()
    dialog.type(account.email, "secret77")
    dialog.press("Sign In", settle=False)
    frames(desk.clock, 0.5)
    dialog.press("Close", settle=False)
    gate.set()
    desk.settle()
    assert not quorvan.IS_LOGGED_IN
    assert (quorvan.token_manager.access_token, quorvan.token_manager.get_refresh_token()) == ("", "")
