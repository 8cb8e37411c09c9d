"""A whole seeded single-player round on the real single-player table, on auto play."""
import json
import logging
import os
import time

import pytest

from quorvan.round.helpers import SavedGameServer, press_assign_when_asked

SHOTS = os.path.join(os.path.dirname(__file__), "..", "..", "..", "build", "render", "round")


def errors_of(caplog):
    """Error lines."""
    return [r.getMessage() for r in caplog.records if r.levelno >= logging.ERROR]


def shoot(kivy_window, name):
    os.makedirs(SHOTS, exist_ok=True)
    from kivy.base import EventLoop
    EventLoop.idle()  # draws the frame
    path = os.path.abspath(os.path.join(SHOTS, f"{name}.png"))
    os.replace(kivy_window.screenshot(path), path)


@pytest.mark.parametrize("seed", [7])
def test_a_seeded_round_on_auto_play_runs_to_its_end_on_the_table(quorvan, single_player_table, rounds, clock,
                                                                  kivy_window, caplog, monkeypatch, seed):
    import random
    rounds.set_pace(0.01)
    random.seed(seed)
    quorvan.start_new_game(None)
    root = single_player_table.root
    taken, deadline, saved = set(), time.monotonic() + 240, {}
    while not quorvan.is_game_over or rounds.live_round_threads():
        assert time.monotonic() < deadline, "the round did not end"
        clock.step(0.05)
        time.sleep(0.002)
        if quorvan.GameScreen.human_player is not None and quorvan.GameScreen.is_called:
            quorvan.is_auto_play = True  # once the table's reset for the round has switched it off
            press_assign_when_asked(quorvan)
        if "dealt" not in taken and quorvan.GameScreen.is_called and quorvan.saved_hands is not None:
            taken.add("dealt")
            shoot(kivy_window, "after_the_deal")
        if not saved and len(quorvan.trick_history) >= 6 and quorvan.GameScreen.game_state:
            saved.update(json.loads(json.dumps(quorvan.GameScreen.game_state)))
        if "trick" not in taken and len(quorvan.GameScreen.trick_in_progress) == 3:
            taken.add("trick")
            shoot(kivy_window, "during_a_trick")
        if quorvan.GameScreen.human_player is not None and not quorvan.GameScreen.is_called \
                and quorvan.shutdown_flag.is_set():
            pytest.skip("nobody could be made host in this deal")
    for _ in range(40):
        clock.step(0.05)
    shoot(kivy_window, "end_of_the_round")
    assert caplog.messages[-1] == "==== Game over for this round. =====" or \
        "==== Game over for this round. =====" in caplog.messages
    assert not errors_of(caplog), errors_of(caplog)
    assert all(len(hand) == 0 for hand in quorvan.saved_hands)
    assert sum(len(cards) for trick in quorvan.trick_history for _, cards in trick) == 100
    assert quorvan.GameScreen.is_showing_bottom == 2
    assert root.login_button.disabled is False and root.history_button.disabled is False
    assert saved, "no snapshot was taken"

    # The round saved from its sixth trick on (at the fast pace a frame may come after more than
    # one trick), loaded again, replays its tricks on the table and plays on.
    quorvan.save_game_state(saved)
    quorvan.IS_LOGGED_IN, quorvan.MAX_LOAD_COUNT = True, 3
    quorvan.api_client = SavedGameServer(saved)
    monkeypatch.setattr(quorvan, "is_connected", lambda timeout=3: False)
    quorvan.load_game(None)
    deadline = time.monotonic() + 240
    resumed = "------ Starting from saved game state. ------"
    while resumed not in caplog.messages or not quorvan.is_game_over or rounds.live_round_threads():
        assert time.monotonic() < deadline, "the resumed round did not end"
        clock.step(0.05)
        time.sleep(0.002)
        if "resumed" not in taken and len(quorvan.trick_history) == len(saved["trick_history"]) + 1:
            taken.add("resumed")
            shoot(kivy_window, "resumed_round")
    assert not errors_of(caplog), errors_of(caplog)
    assert sum(len(cards) for trick in quorvan.trick_history for _, cards in trick) == 100
