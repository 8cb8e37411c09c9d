"""The dashboard's Leaderboard pressed again from a dashboard opened while the table shows the
leaderboard already: the table keeps one leaderboard, as it keeps one friends panel."""
from quorvan.online.conftest import run, sign_in_as_new_user, until
from quorvan.online.window_steps import leaderboard_button


def press_leaderboard(quorvan, clock):
    button = leaderboard_button(quorvan, clock)
    button.dispatch("on_release")
    run(clock, 3.5)  # past the dashboard button's interval


def test_a_second_leaderboard_press_lays_no_second_leaderboard(quorvan, application, app_server, clock):
    from QuorvCode.rankboard import LeaderBoardPanel
    sign_in_as_new_user(quorvan, app_server, clock)
    press_leaderboard(quorvan, clock)
    press_leaderboard(quorvan, clock)
    root = quorvan.GameScreen.game_app.root
    assert len([child for child in root.children if isinstance(child, LeaderBoardPanel)]) == 1
