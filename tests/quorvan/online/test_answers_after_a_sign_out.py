"""The running application signed in, a friends load or the leaderboard held at a slow server
while the player signs out: the answer of the account signed out does not show after the
sign-out."""
import uuid

import pytest

from quorvan.online.conftest import run, sign_in_as_new_user, until
from support.held_answers import HeldAnswers


@pytest.fixture
def held(app_server):
    made = HeldAnswers(app_server)
    yield made
    made.release()


def table(quorvan):
    return quorvan.GameScreen.game_app.root


def window_popups():
    from kivy.core.window import Window
    from kivy.uix.popup import Popup
    return [child for child in Window.children if isinstance(child, Popup)]


def button_in(popup, text):
    [button] = [w for w in popup.walk(restrict=True) if type(w).__name__ == "RoundedButtonImg" and w.text == text]
    return button


def press(button):
    button.dispatch("on_press")
    button.dispatch("on_release")


def sign_out(quorvan, clock):
    """Log out, confirmed with Yes, as the table's sign-out button does it."""
    quorvan.open_login_popup(None)
    run(clock, 0.5)
    [popup] = [p for p in window_popups() if any(w.text == "Yes" for w in p.walk() if hasattr(w, "text"))]
    press(button_in(popup, "Yes"))
    until(clock, lambda: not quorvan.IS_LOGGED_IN)
    run(clock, 0.5)


def another_account(app_server, nickname, **fields):
    return app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname=nickname, **fields)


def test_a_friends_load_answered_after_the_sign_out_shows_none_of_the_account(quorvan, application, app_server,
                                                                               clock, held):
    from QuorvCode.friendpanel import FriendsPanel
    me = sign_in_as_new_user(quorvan, app_server, clock)
    bo = another_account(app_server, "Bo")
    with app_server.world.lock:
        app_server.world.befriend(me, bo)
    gate = held("/friends/")
    table(quorvan).friend_button.dispatch("on_release")
    until(clock, lambda: app_server.requests_to("/friends/"))
    sign_out(quorvan, clock)
    gate.set()
    run(clock, 2.0)
    shown = [row.nickname for child in table(quorvan).children if isinstance(child, FriendsPanel)
             for row in child.grid.children]
    assert shown == []


def test_a_leaderboard_answered_after_the_sign_out_is_not_laid(quorvan, application, app_server, clock, held):
    from QuorvCode.rankboard import LeaderBoardPanel
    sign_in_as_new_user(quorvan, app_server, clock)
    quorvan.initialize_dashboard(None)
    until(clock, lambda: any(getattr(p, "title", "") == "Dashboard" for p in window_popups()))
    [dashboard] = [p for p in window_popups() if p.title == "Dashboard"]
    [tabs] = [w for w in dashboard.walk() if isinstance(w, quorvan.CustomTabbedPanel)]
    tabs.select_tab(1)
    gate = held("/leaderboard/")
    press(button_in(dashboard, "Leaderboard"))
    until(clock, lambda: app_server.requests_to("/leaderboard/"))
    sign_out(quorvan, clock)
    gate.set()
    run(clock, 2.0)
    assert not any(isinstance(child, LeaderBoardPanel) for child in table(quorvan).children)
    assert table(quorvan).message_label.text == "Logged out."
