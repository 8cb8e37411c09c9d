"""The leaderboard answered after the player switched the language while it was on its way: it
is shown in the language the game shows when it comes."""
from quorvan.online.conftest import run, sign_in_as_new_user, until
from quorvan.online.window_steps import held, leaderboard_button


def test_a_leaderboard_answered_after_a_language_switch_shows_the_new_language(quorvan, application, app_server,
                                                                              clock, held):
    from QuorvCode.rankboard import LeaderBoardPanel
    sign_in_as_new_user(quorvan, app_server, clock)
    button = leaderboard_button(quorvan, clock)
    gate = held("/leaderboard/")
    button.dispatch("on_release")
    until(clock, lambda: app_server.requests_to("/leaderboard/"))
    root = quorvan.GameScreen.game_app.root
    try:
        quorvan.change_gui_language(None)
        assert quorvan.language == "CHN"
        gate.set()
        until(clock, lambda: any(isinstance(child, LeaderBoardPanel) for child in root.children))
        [panel] = [child for child in root.children if isinstance(child, LeaderBoardPanel)]
        assert panel.language == "CHN"
    finally:
        if quorvan.language == "CHN":
            quorvan.change_gui_language(None)
        run(clock, 0.5)
