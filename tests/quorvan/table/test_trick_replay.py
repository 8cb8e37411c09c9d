"""Replaying past tricks: one play a second, the boxes cleared between tricks, and stopping."""
import threading
import time

import pytest

H, S, C, D = "♥", "♠", "♣", "♦"
T1 = [(1, [("A", H)]), (2, [("2", H)]), (3, [("3", H)]), (0, [("4", H)])]
T2 = [(0, [("K", S)]), (1, [("2", S)]), (2, [("3", S)]), (3, [("4", S)])]


@pytest.fixture
def drawn(quorvan, table, monkeypatch):
    """What the replay draws, in the order the UI thread runs it: "clear" or (trick, player)."""
    made = []
    monkeypatch.setattr(quorvan.GameScreen, "clear_trick_display", staticmethod(lambda: made.append("clear")))
    monkeypatch.setattr(quorvan.GameScreen, "update_trick_display",
                        staticmethod(lambda trick, player: made.append((trick, player))))
    table.message_label.text = "before"
    return made


def replay(rounds, history, in_progress=None):
    from QuorvCode.quorvan import GameScreen
    done = rounds.run(lambda: GameScreen.replay_tricks(history, in_progress))
    rounds.pump(done.is_set)
    return done


def test_two_finished_tricks_play_one_by_one_and_end_cleared(quorvan, table, drawn, rounds):
    replay(rounds, [T1, T2])
    assert drawn == ["clear", *[(T1, p) for p, _ in T1], "clear", *[(T2, p) for p, _ in T2], "clear"]
    assert table.message_label.text == quorvan.complete_trick_history_message


def test_the_trick_in_progress_is_drawn_again_at_the_end(quorvan, table, drawn, rounds):
    current = [(2, [("5", D)]), (3, [("6", D)])]
    replay(rounds, [T1], current)
    assert drawn[-3:] == ["clear", (current, 2), (current, 3)]
    assert table.message_label.text == quorvan.complete_trick_history_message


@pytest.mark.parametrize("history, in_progress, expected, message", [
    ([], [], ["clear"], "complete_trick_history_message"),
    ([], None, [], None),
    ([T1[:2]], None, ["clear", (T1[:2], 1), (T1[:2], 2), "clear"], "complete_trick_history_message"),
])
def test_short_replays(quorvan, table, drawn, rounds, history, in_progress, expected, message):
    replay(rounds, history, in_progress)
    assert drawn == expected
    assert table.message_label.text == (getattr(quorvan, message) if message else "before")


def test_a_replay_asked_for_while_shut_down_draws_nothing(quorvan, table, drawn, rounds):
    quorvan.shutdown_flag.set()
    replay(rounds, [T1])
    assert drawn == ["clear", "clear"] and table.message_label.text == "before"


def test_the_stop_pulse_ends_a_replay_after_the_round_at_once(quorvan, table, drawn, rounds, clock):
    """After the round the replay runs on a plain thread; the pulse of a new game ends its pause."""
    from QuorvCode.quorvan import GameScreen
    rounds.control.set_pace(100.0)  # a first pause of 100 s, which only the pulse can end in time
    worker = threading.Thread(target=GameScreen.replay_tricks, args=([T1, T2],), daemon=True)
    worker.start()
    deadline = time.monotonic() + 10
    while drawn != ["clear", (T1, 1)]:  # the first play is shown: the replay is in its first pause
        assert time.monotonic() < deadline and len(drawn) < 2, drawn
        time.sleep(0.002)
        clock.step(1.0)
    quorvan.shutdown_flag.set()
    worker.join(0.5)
    assert not worker.is_alive()
    quorvan.shutdown_flag.clear()
    clock.step(20.0)
    assert drawn == ["clear", (T1, 1), "clear"]


def test_stopping_the_round_ends_the_replay_and_drops_what_it_posted(quorvan, table, drawn, rounds):
    rounds.control.set_pace(1.0)
    done = rounds.run(lambda: quorvan.GameScreen.replay_tricks([T1, T2], []))
    rounds.pump(lambda: len(drawn) == 2)  # the first play is shown
    rounds.control.stop_rounds()
    assert done.wait(0.2)
    rounds.pump(lambda: True)
    assert drawn == ["clear", (T1, 1)] and table.message_label.text == quorvan.show_trick_history_message
