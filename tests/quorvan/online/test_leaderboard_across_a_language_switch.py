"""The leaderboard answered after the player switched the language while it was on its way: it
is shown in the language the game shows when it comes."""
import pytest

from quorvan.online.conftest import run, sign_in_as_new_user, until
from support.held_answers import HeldAnswers


@pytest.fixture
def held(app_server):
    made = HeldAnswers(app_server)
    yield made
    made.release()


def window_popups():
    from kivy.core.window import Window
    from kivy.uix.popup import Popup
    return [child for child in Window.children if isinstance(child, Popup)]


def test_a_leaderboard_answered_after_a_language_switch_shows_the_new_language(quorvan, application, app_server,
                                                                              clock, held):
    from QuorvCode.rankboard import LeaderBoardPanel
    sign_in_as_new_user(quorvan, app_server, clock)
    quorvan.initialize_dashboard(None)
    until(clock, lambda: any(getattr(p, "title", "") == "Dashboard" for p in window_popups()))
    [dashboard] = [p for p in window_popups() if p.title == "Dashboard"]
    [tabs] = [w for w in dashboard.walk() if isinstance(w, quorvan.CustomTabbedPanel)]
    tabs.select_tab(1)
    [button] = [w for w in dashboard.walk() if isinstance(w, quorvan.RoundedButtonImg) and w.text == "Leaderboard"]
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
