"""Sign out, Save and History over a single-player round on the real table, for each way a round
begins: New, or Load of a save taken in an earlier round, after the application started again."""
import json
import time
import types

import pytest

from quorvan.round.helpers import SavedGameServer, press_assign_when_asked

# Whether (Sign out, Save, History) can be pressed at each point of the round.
EXPECTED = {
    "new": {"start": (False, False, False), "own turn": (True, True, True),
            "after a trick": (True, True, True), "end": (True, False, True)},
    # A round resumed from a save is not saved again: a save starts its load count afresh.
    "loaded": {"start": (False, False, False), "own turn": (True, False, True),
               "after a trick": (True, False, True), "end": (True, False, True)},
}


class RoundWatch:
    """Steps the clock while a round runs on auto play, and takes the three buttons at each point:
    "start" during the deal or the replay of a save's tricks, "own turn" at the person's first
    turn of the tricks (played by hand), "after a trick" once one more trick is complete, "end"
    after the round."""

    def __init__(self, quorvan, clock, rounds, monkeypatch):
        self.quorvan, self.clock, self.rounds = quorvan, clock, rounds
        self.starting = 0  # frames seen since the deal or the replay began; 0 outside them
        monkeypatch.setattr(quorvan, "deal_cards_gui", self.while_starting(quorvan.deal_cards_gui))
        replay = quorvan.GameScreen.replay_tricks
        monkeypatch.setattr(quorvan.GameScreen, "replay_tricks", staticmethod(self.while_starting(replay)))

    def while_starting(self, work):
        def run(*args, **kwargs):
            self.starting = 1
            try:
                return work(*args, **kwargs)
            finally:
                self.starting = 0
        return run

    def buttons(self):
        root = self.quorvan.GameScreen.game_app.root
        return tuple(not getattr(root, name).disabled for name in ("login_button", "save_button", "history_button"))

    def frame(self):
        self.clock.step(0.05)
        time.sleep(0.002)
        if self.starting:
            self.starting += 1

    def run(self, until=None, seconds=240):
        """Watches the round until it ends, or until `until()` holds; returns the buttons seen."""
        q, screen = self.quorvan, self.quorvan.GameScreen
        seen, tricks_at_start = {}, None
        deadline = time.monotonic() + seconds
        while not (q.is_game_over and not self.rounds.live_round_threads()):
            assert time.monotonic() < deadline, f"the round did not end; seen {seen}"
            self.frame()
            human = screen.human_player
            if human is not None and screen.is_called and not q.shutdown_flag.is_set():
                press_assign_when_asked(q)
            if human is not None and human.hand and not screen.is_called and q.shutdown_flag.is_set():
                pytest.skip("nobody could be made host in this deal")
            if self.starting > 3:
                seen.setdefault("start", self.buttons())
            in_tricks = screen.game_state is not None and not q.is_game_over
            q.is_auto_play = not in_tricks or "own turn" in seen
            if not in_tricks:
                continue
            if tricks_at_start is None:
                tricks_at_start = len(q.trick_history)
            if until is not None and until():
                return seen
            if (screen.current_player == 0 and not human.ready_to_play.is_set()
                    and screen.game_app.root.message_label.text == q.play_message_0):
                seen.setdefault("own turn", self.buttons())
            if len(q.trick_history) > tricks_at_start:
                seen.setdefault("after a trick", self.buttons())
                if until is None:
                    self.rounds.set_pace(0.01)  # nothing more is taken before the end
        for _ in range(10):
            self.frame()
        seen["end"] = self.buttons()
        return seen


def new_round(quorvan, watch, seed=7, until=None):
    import random
    random.seed(seed)
    quorvan.start_new_game(None)
    return watch.run(until)


def loaded_round(quorvan, watch, on_window, until=None):
    """A round saved at the start of its fourth trick, the application started again (a fresh
    table, the round gone), then Load."""
    new_round(quorvan, watch, until=lambda: len(quorvan.GameScreen.game_state["trick_history"]) == 3)
    saved = json.loads(json.dumps(quorvan.GameScreen.game_state))
    quorvan.save_game_state(saved)
    quorvan.clear_game_state()  # the application quit
    table = on_window(quorvan.SinglePlayerScreen(name="single_player"))
    quorvan.GameScreen.game_app = table
    quorvan.api_client = SavedGameServer(saved)
    quorvan.load_game(None)
    return watch.run(until)


@pytest.mark.parametrize("way", ["new", "loaded"])
def test_sign_out_save_and_history_over_the_round(quorvan, single_player_table, rounds, clock, on_window,
                                                   monkeypatch, way):
    rounds.set_pace(0.05)
    quorvan.IS_LOGGED_IN, quorvan.MAX_LOAD_COUNT, quorvan.NUM_TRICKS_TO_SHOW = True, 3, 20
    quorvan.api_client = SavedGameServer({"game_state_id": None})
    monkeypatch.setattr(quorvan, "is_connected", lambda timeout=3: False)  # no records upload at the end
    watch = RoundWatch(quorvan, clock, rounds, monkeypatch)
    seen = new_round(quorvan, watch) if way == "new" else loaded_round(quorvan, watch, on_window)
    assert seen == EXPECTED[way]


def test_a_new_sign_in_during_a_loaded_round_leaves_save_off(quorvan, single_player_table, rounds, clock,
                                                             on_window, monkeypatch):
    """Sign out can be pressed in a loaded round; the sign-in that may follow does not open Save."""
    rounds.set_pace(0.05)
    quorvan.IS_LOGGED_IN, quorvan.MAX_LOAD_COUNT = True, 3
    monkeypatch.setattr(quorvan, "is_connected", lambda timeout=3: False)
    watch = RoundWatch(quorvan, clock, rounds, monkeypatch)
    loaded_round(quorvan, watch, on_window, until=lambda: quorvan.GameScreen.game_state is not None)
    monkeypatch.setattr(quorvan, "token_manager", types.SimpleNamespace(save_tokens=lambda access, refresh: None))
    monkeypatch.setattr(quorvan, "check_user_info", lambda token_manager, api_client: None)
    monkeypatch.setattr(quorvan, "set_game_parameters", lambda apiclient: None)
    quorvan.on_login_success({"access_token": "access-1", "refresh_token": "refresh-1"})
    for _ in range(10):
        watch.frame()
    root = quorvan.GameScreen.game_app.root
    assert quorvan.IS_LOGGED_IN and root.login_button.text == quorvan.logout_button_text
    assert (root.save_button.disabled, root.load_button.disabled, root.dashboard_button.disabled) == (True, False, False)
