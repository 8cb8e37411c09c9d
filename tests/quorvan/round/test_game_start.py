"""The round reset and the game start: the reset's values, and New stopping the running round."""
import threading
import time

import pytest

from quorvan.round.helpers import wait_until
from support.kivy_env import ui_thread_answers
from support.threads import finish_background_calls

RESET = [
    ("is_game_over", False), ("trick_history", []), ("GameScreen.is_called", False), ("called_suit", None),
    ("GameScreen.host_player", None), ("is_anti_called", False), ("last_anti_called_player", None),
    ("anti_called_trump", None), ("anti_called_trump_value", 0), ("anti_player_able_list", {}),
    ("anti_player_id", None), ("is_partner_revealed", False), ("saved_scores", [0, 0, 0, 0]),
    ("saved_hands", None), ("saved_partners", [[], [], [], []]), ("saved_teams", [[], []]),
    ("saved_trick_winner", None), ("GameScreen.total_attack_score", 0), ("GameScreen.game_state", None),
    ("suit_empty_players", {"♠": [], "♥": [], "♣": [], "♦": [], "TRUMP": []}),
    ("GameScreen.bottom_cards", []), ("GameScreen.trick_in_progress", []),
]


def value(quorvan, name):
    if name.startswith("GameScreen."):
        return getattr(quorvan.GameScreen, name.split(".", 1)[1])
    return getattr(quorvan, name)


def dirty_round(quorvan):
    for name, _ in RESET:
        target, attribute = ((quorvan.GameScreen, name.split(".", 1)[1]) if name.startswith("GameScreen.")
                             else (quorvan, name))
        setattr(target, attribute, [["stale"]] if attribute != "suit_empty_players" else {"♠": [3]})
    quorvan.GameScreen.deal_wait_time = 0.1


@pytest.mark.parametrize("with_human", [True, False])
def test_the_reset_leaves_no_round_with_fresh_containers(quorvan, table, with_human):
    human = quorvan.HumanPlayer(0, None, "7") if with_human else None
    if human:
        human.hand = [("A", "♠")]
    quorvan.GameScreen.human_player = human
    quorvan.GameScreen.trump_suit = "♥"
    dirty_round(quorvan)
    quorvan.shutdown_flag.set()  # left set by a deal in which nobody called
    began = time.monotonic()
    quorvan.clear_game_state()
    assert 0.95 <= time.monotonic() - began < 1.5
    assert [(name, value(quorvan, name)) for name, _ in RESET] == RESET
    assert quorvan.GameScreen.deal_wait_time == quorvan.DEAL_WAIT_TIME
    assert not quorvan.shutdown_flag.is_set()
    assert quorvan.GameScreen.trump_suit == "♥" and quorvan.GameScreen.human_player is human
    if human:
        assert human.hand == []
    first = [value(quorvan, name) for name, _ in RESET]
    quorvan.clear_game_state()
    second = [value(quorvan, name) for name, _ in RESET]
    assert all(a is not b for a, b in zip(first, second) if isinstance(a, (list, dict)))


def test_start_on_the_multiplayer_screen_needs_a_table(quorvan, table, clock, monkeypatch):
    sent = []
    socket = type("Socket", (), {"table_id": None, "start_game": lambda self: sent.append("start")})()
    quorvan.table_ws = None
    quorvan.GameScreen.host_player = 2
    quorvan.start_new_game_multiplayer(None)
    assert table.root.message_label.text == "Need Table's server connection to start a new game."
    quorvan.table_ws = socket
    quorvan.language = "CHN"
    quorvan.start_new_game_multiplayer(None)
    assert table.root.message_label.text == "需要牌桌号才能开始游戏。"
    assert sent == [] and quorvan.GameScreen.host_player == 2
    socket.table_id = 7
    quorvan.start_new_game_multiplayer(None)
    finish_background_calls(clock.step)
    assert sent == ["start"] and quorvan.GameScreen.host_player is None
    assert ("clear_host_label", (True,)) in table.calls


class Table:
    """A table socket stand-in with an id: its start_game is recorded."""
    table_id = 7

    def __init__(self, steps):
        self.start_game = lambda: steps.append("start_game")


@pytest.mark.parametrize("button", ["New", "Start"])
def test_the_reset_pulses_off_the_ui_thread_before_the_game_starts(quorvan, table, clock, held_pulse, monkeypatch,
                                                                   button):
    """New and Start: the reset and its pulse, then the start; the window keeps running its frames meanwhile."""
    monkeypatch.setattr(quorvan, "play_game_with_gui", lambda rounds=1: held_pulse.steps.append("start_game"))
    if button == "New":
        quorvan.start_new_game(None)
    else:
        quorvan.table_ws = Table(held_pulse.steps)
        quorvan.start_new_game_multiplayer(None)
    assert held_pulse.began.wait(10) and held_pulse.steps == [("reset", False)]
    assert ui_thread_answers(clock) and held_pulse.steps == [("reset", False)]
    held_pulse.release()
    finish_background_calls(clock.step)
    wait_until(lambda: len(held_pulse.steps) == 2)
    assert held_pulse.steps == [("reset", False), "start_game"]


class StaleRound:
    """A stand-in round engine that stops in a wait of the kind named, then posts an update."""

    def __init__(self, quorvan, rounds, where):
        self.quorvan, self.rounds, self.where = quorvan, rounds, where
        self.started, self.ended, self.posted = [], [], []

    def __call__(self, rounds=1):
        number = len(self.started)
        self.started.append(number)
        try:
            if number == 0:
                self.wait_like_the_old_round()
            else:
                self.rounds.sleep(30)
        finally:
            self.ended.append(number)

    def wait_like_the_old_round(self):
        q = self.quorvan
        if self.where == "human wait":
            q.GameScreen.game_app.root.message_label.text = ""
            human = q.HumanPlayer(0, "♠", "7")
            human.hand = [("A", "♠")]
            human.play([])
        elif self.where == "countdown":
            for _ in range(30):
                self.rounds.sleep(1.0)
        else:  # the replay of past tricks: one play a second
            for _ in range(20):
                self.rounds.sleep(1.0)
        self.rounds.post(lambda: self.posted.append("stale"))


@pytest.mark.parametrize("where", ["human wait", "countdown", "replay"])
def test_new_during_a_wait_leaves_one_live_round(quorvan, table, rounds, clock, monkeypatch, where):
    rounds.set_pace(1.0)
    engine = StaleRound(quorvan, rounds, where)
    monkeypatch.setattr(quorvan, "play_game_with_gui", engine)
    quorvan.start_new_game(None)
    finish_background_calls(clock.step)
    wait_until(lambda: engine.started == [0])
    time.sleep(0.2)
    stale_update = []
    rounds.post(lambda: stale_update.append("posted before New"), 0.5)
    quorvan.start_new_game(None)
    finish_background_calls(clock.step)
    wait_until(lambda: engine.started == [0, 1])
    assert engine.ended == [0]
    assert rounds.live_round_threads() == 1
    clock.step(1.0)
    clock.step(1.0)
    assert stale_update == [] and engine.posted == []
    assert table.count("clear_host_label") == 2


def test_new_during_the_last_paces_of_an_old_round_waits_for_it(quorvan, table, rounds, clock, monkeypatch):
    """An old round busy past the pulse (a server call) ends before the new one starts."""
    order = []
    busy = threading.Event()

    def engine(rounds=1):
        if not order:
            order.append("old started")
            busy.wait(5)  # blocked outside the round's waits
            order.append("old ended")
        else:
            order.append("new started")

    monkeypatch.setattr(quorvan, "play_game_with_gui", engine)
    quorvan.start_new_game(None)
    finish_background_calls(clock.step)
    wait_until(lambda: order == ["old started"])
    threading.Timer(1.5, busy.set).start()
    quorvan.start_new_game(None)
    finish_background_calls(clock.step)
    wait_until(lambda: len(order) == 3)
    assert order == ["old started", "old ended", "new started"]
