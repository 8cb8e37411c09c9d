"""HumanPlayer: its attributes, and the person's turn with its waits, auto play and time-out."""
import logging
import time

import pytest

from quorvan.round.helpers import Widget, run_in_thread, wait_until

HAND = [("A", "♠"), ("K", "♠"), ("5", "♥"), ("10", "♣")]


@pytest.fixture
def human(quorvan, table):
    player = quorvan.HumanPlayer(0, "♥", "7")
    player.hand = list(HAND)
    quorvan.is_auto_play = False
    quorvan.play_message_0 = "Your turn"
    quorvan.play_message_6 = "Time is up"
    quorvan.manual_button_text = "Manual"
    return player


def raise_cards(player, *cards):
    for card in cards:
        button = Widget(f"card {card}")
        button.card = card
        player.selected_cards.append(button)


def test_a_new_seat_carries_every_player_attribute_in_order(quorvan):
    player = quorvan.HumanPlayer(0, None, "7")
    assert list(vars(player)) == [
        "player_id", "nickname", "partner_id", "trump_suit", "trump_rank", "score", "hand", "in_attack_team",
        "total_attack_score", "has_anti_called", "skip_anti_call", "is_anti_called", "calling_card_counts",
        "anti_suits", "suit_empty_players", "player_records", "selected_cards", "is_flush_failed",
        "flush_failed_cards", "ready_to_play", "ready_to_assign_bottom", "ready_to_show_trick_history"]
    assert list(player.calling_card_counts.items()) == [(k, 0) for k in ["♠", "♥", "♣", "♦", "BJ", "RJ"]]
    assert list(player.suit_empty_players) == ["♠", "♥", "♣", "♦", "TRUMP"]
    assert not any(e.is_set() for e in (player.ready_to_play, player.ready_to_assign_bottom,
                                        player.ready_to_show_trick_history))
    other = quorvan.HumanPlayer(1, None, "7")
    assert other.hand is not player.hand and other.ready_to_play is not player.ready_to_play


def test_raised_cards_come_back_in_raising_order_and_earlier_ones_are_dropped(quorvan, human, rounds, clock):
    raise_cards(human, ("A", "♠"))  # raised while the bots played
    trick = [(3, [("Q", "♠")])]
    thread, outcome = run_in_thread(lambda: human.play(trick))
    wait_until(lambda: quorvan.GameScreen.game_app.root.message_label.text == "Your turn", clock)
    assert human.selected_cards == [] and quorvan.GameScreen.trick_in_progress is trick
    raise_cards(human, ("10", "♣"), ("K", "♠"))
    human.ready_to_play.set()
    thread.join(5)
    assert outcome["result"] == [("10", "♣"), ("K", "♠")]
    assert human.hand == HAND and quorvan.GameScreen.human_player is human


def test_auto_play_already_on_answers_without_waiting(quorvan, human, rounds, clock):
    quorvan.is_auto_play = True
    human.ready_to_play.set()
    began = time.monotonic()
    cards = human.play([])
    clock.step(0.1)
    assert time.monotonic() - began < 1.0
    assert len(cards) == 1 and cards[0] in HAND
    assert quorvan.GameScreen.game_app.root.message_label.shown == [""]
    assert human.ready_to_play.is_set() and human.hand == HAND


def test_auto_play_switched_on_during_the_wait_plays_and_sets_the_event(quorvan, human, rounds, clock):
    thread, outcome = run_in_thread(lambda: human.play([]))
    wait_until(lambda: quorvan.GameScreen.game_app.root.message_label.text == "Your turn", clock)
    quorvan.is_auto_play = True
    thread.join(5)
    assert outcome["result"][0] in HAND
    assert human.ready_to_play.is_set()


@pytest.mark.parametrize("is_multi", [False, True])
def test_time_out_after_the_last_step_switches_auto_play_on(quorvan, human, rounds, clock, caplog, is_multi):
    root = quorvan.GameScreen.game_app.root
    root.auto_play_button.disabled = True
    root.auto_play_button.text = "Auto"
    rounds.set_pace(0.0)
    thread, outcome = run_in_thread(lambda: human.play([], is_multi=is_multi))
    thread.join(10)
    clock.step(0.1)
    assert outcome["result"][0] in HAND
    assert root.message_label.shown[-1] == "Time is up"
    assert "Thinking time is up, using auto play." in caplog.messages
    assert quorvan.is_auto_play is True and root.history_button.disabled is True
    assert not human.ready_to_play.is_set()
    if is_multi:
        assert (root.auto_play_button.disabled, root.auto_play_button.text) == (True, "Auto")
    else:
        assert (root.auto_play_button.disabled, root.auto_play_button.text) == (False, "Manual")


def test_time_out_comes_after_six_hundred_steps_not_sooner(quorvan, human, rounds, clock):
    rounds.set_pace(0.02)  # 600 steps of 2 ms
    thread, outcome = run_in_thread(lambda: human.play([]))
    time.sleep(0.6)
    assert thread.is_alive(), "gave up before the 600 steps"
    thread.join(10)
    assert "result" in outcome and quorvan.is_auto_play


def test_a_failed_flush_plays_the_forced_cards_once(quorvan, human, rounds, clock, caplog):
    rounds.set_pace(1.0)  # a turn of a minute: the press comes well within it
    raise_cards(human, ("A", "♠"), ("K", "♠"))
    forced = [["K", "♠"]]
    thread, outcome = run_in_thread(lambda: human.play([]))
    wait_until(lambda: quorvan.GameScreen.game_app.root.message_label.text == "Your turn", clock)  # the turn waits
    human.is_flush_failed = True
    human.flush_failed_cards = forced
    human.ready_to_play.set()
    thread.join(5)
    cards = outcome["result"]
    assert cards == [("K", "♠")] and cards is not forced
    assert human.is_flush_failed is False and human.flush_failed_cards == []
    assert "Player 0 played flush failed cards: [('K', '♠')]" in caplog.messages


@pytest.mark.parametrize("completed, chosen, replayed", [(12, 4, 8), (3, 4, 0), (0, 4, 0)])
def test_a_history_request_in_the_wait_replays_the_last_tricks(quorvan, table, human, rounds, clock,
                                                               completed, chosen, replayed):
    quorvan.trick_history = [[(0, [("2", "♦")])] * 4 for _ in range(completed)]
    for index, trick in enumerate(quorvan.trick_history):
        trick[0] = (0, [(str(index), "x")])
    quorvan.num_tricks_chosen = chosen
    trick = [(1, [("9", "♠")])]
    raise_cards(human, ("A", "♠"))
    human.ready_to_show_trick_history.set()
    thread, outcome = run_in_thread(lambda: human.play(trick))
    wait_until(lambda: not human.ready_to_show_trick_history.is_set(), clock)
    replays = [args for name, args in table.calls if name == "replay_tricks"]
    assert replays == [(quorvan.trick_history[replayed:], trick)]
    human.ready_to_play.set()
    thread.join(5)
    clock.step(0.2)
    assert table.count("update_hand_display") == 1
    assert table.root.message_label.shown[-1] == "Your turn"


def test_a_stop_gives_an_empty_play(quorvan, human, rounds, clock):
    quorvan.shutdown_flag.set()
    assert human.play([]) == []
    quorvan.shutdown_flag.clear()
    thread, outcome = run_in_thread(lambda: human.play([]))
    wait_until(lambda: quorvan.GameScreen.game_app.root.message_label.text == "Your turn", clock)
    raise_cards(human, ("A", "♠"))
    quorvan.shutdown_flag.set()
    thread.join(2)
    assert outcome["result"] == []
