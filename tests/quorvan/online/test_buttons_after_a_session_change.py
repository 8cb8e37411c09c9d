"""The running application signed in, a table button's server call held at a slow server while
the player signs out and signs in again: the button works for the account signed in after it."""
import types

import pytest

from quorvan.online.conftest import run, sign_in_as_new_user, until
from quorvan.online.window_steps import held, sign_out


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
    sign_out(quorvan, clock, release=gate)
    sign_in_as_new_user(quorvan, app_server, clock)
    run(clock, 3.0)  # past any debounce
    before = asked()
    press_button(quorvan, round_in_play)
    until(clock, lambda: asked() == before + 1, seconds=10.0)
