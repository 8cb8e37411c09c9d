"""The running application signed in, a table button's server call held at a slow server while
the player signs out and signs in again: the button works for the account signed in after it."""
import types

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


def button_in(popup, text):
    [button] = [w for w in popup.walk(restrict=True) if type(w).__name__ == "RoundedButtonImg" and w.text == text]
    return button


def press(button):
    button.dispatch("on_press")
    button.dispatch("on_release")


def sign_out_releasing(quorvan, clock, gate):
    """Log out, confirmed with Yes, the held answer let go once the sign-out is asked for."""
    quorvan.open_login_popup(None)
    run(clock, 0.5)
    [popup] = [p for p in window_popups() if any(w.text == "Yes" for w in p.walk() if hasattr(w, "text"))]
    press(button_in(popup, "Yes"))
    run(clock, 0.3)
    gate.set()
    until(clock, lambda: not quorvan.IS_LOGGED_IN)
    run(clock, 1.0)


@pytest.fixture
def round_in_play(quorvan, monkeypatch):
    record = {"game_state_id": "game-7", "host_player": 2, "trump_suit": "♥", "trick_history": [[[0, [["5", "♠"]]]]],
              "saved_scores": [15, 50, 5, 10], "saved_teams": [[0, 2], [1, 3]]}

    def set_up():
        monkeypatch.setattr(quorvan.GameScreen, "game_state", record)
        monkeypatch.setattr(quorvan.GameScreen, "human_player",
                            types.SimpleNamespace(hand=[(str(2 + i % 9), "♠") for i in range(20)]))
    return set_up


def save(quorvan, round_in_play):
    round_in_play()
    quorvan.save_game_state_local(None)


def dashboard(quorvan, round_in_play):
    quorvan.open_dashboard_popup(quorvan.language)


@pytest.mark.parametrize("press_button, method, path", [
    (save, "PATCH", "/profile/gamestate/"),
    (dashboard, "GET", "/dataprofile/"),
])
def test_a_button_held_across_a_sign_out_works_for_the_next_sign_in(quorvan, application, app_server, clock, held,
                                                                   round_in_play, press_button, method, path):
    def asked():
        return len([r for r in app_server.requests_to(path) if r.method == method])
    sign_in_as_new_user(quorvan, app_server, clock)
    before = asked()
    gate = held(path, method)
    press_button(quorvan, round_in_play)
    until(clock, lambda: asked() == before + 1)
    sign_out_releasing(quorvan, clock, gate)
    sign_in_as_new_user(quorvan, app_server, clock)
    run(clock, 3.0)  # past any debounce
    before = asked()
    press_button(quorvan, round_in_play)
    until(clock, lambda: asked() == before + 1, seconds=10.0)
