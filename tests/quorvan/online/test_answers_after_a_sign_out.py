"""The running application signed in, a friends load or the leaderboard held at a slow server
while the player signs out: the answer of the account signed out does not show after the
sign-out."""
import uuid

from quorvan.online.conftest import run, sign_in_as_new_user, until
from quorvan.online.window_steps import held, leaderboard_button, press, sign_out, table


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
    button = leaderboard_button(quorvan, clock)
    gate = held("/leaderboard/")
    press(button)
    until(clock, lambda: app_server.requests_to("/leaderboard/"))
    sign_out(quorvan, clock)
    gate.set()
    run(clock, 2.0)
    assert not any(isinstance(child, LeaderBoardPanel) for child in table(quorvan).children)
    assert table(quorvan).message_label.text == "Logged out."
