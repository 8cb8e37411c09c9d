"""A new round from arranged decks: the bottom exchange, counter-calling and the teams."""
import copy
import logging
import threading
import types

import pytest

from quorvan.round.helpers import Widget, arrange, loader_refusals

HEARTS = [(r, "♥") for r in ["2", "3", "4", "5", "6", "8", "9", "10", "J", "Q", "K", "A"]] * 2


@pytest.fixture
def new_round(quorvan, table, rounds, clock, monkeypatch):
    """new_round(deck, counter_call=None) plays a new round on that deck (no shuffle) on auto play."""
    monkeypatch.setattr(quorvan, "random", types.SimpleNamespace(shuffle=lambda deck: None))
    quorvan.is_auto_play = True
    for name in ("baguo_message", "no_anti_call_message", "wait_anti_call_message", "reveal_called_card_message",
                 "player_host_text", "partner_revealed_message", "protect_host_message_f",
                 "protect_host_message_s", "player_partner_text_1", "player_partner_text_2"):
        setattr(quorvan, name, name)
    quorvan.suit_names = {"♠": "spades", "♥": "hearts", "♣": "clubs", "♦": "diamonds"}
    screen = quorvan.GameScreen
    record = types.SimpleNamespace(able_lists=[], buried=None)

    def assign(to_hide=False):
        if to_hide:
            return

        def press():
            human = screen.human_player
            record.buried = list(human.hand[-8:])
            for card in record.buried:
                button = Widget("card")
                button.card = card
                human.selected_cards.append(button)
            human.ready_to_assign_bottom.set()

        threading.Timer(0.05, press).start()

    monkeypatch.setattr(quorvan, "hideshow_assign_button", assign)

    def play(deck, counter_call=None):
        def anti_calling(bots, host_player, round=1):
            record.able_lists.append((round, copy.deepcopy(quorvan.anti_player_able_list)))
            if counter_call and round == 1:
                counter_call(bots)
            return bots, list(screen.bottom_cards)

        screen.anti_calling = staticmethod(anti_calling)
        monkeypatch.setattr(quorvan, "create_deck", lambda num_decks=2: list(deck))
        quorvan.clear_game_state()
        quorvan.play_game_with_gui()
        clock.step(0.1)
        return record

    return play


def test_the_person_as_host_takes_the_bottom_and_buries_the_chosen_cards(quorvan, new_round, table, clock,
                                                                        monkeypatch, caplog):
    # The person holds the only single 7 (♦) and is made host; the bottom brings two 7♠ and a joker.
    deck = arrange(quorvan, {0: [("7", "♦")], 3: [("7", "♦")]},
                   bottom=[("7", "♠"), ("7", "♠"), ("BJ", "BJ"), ("2", "♣"), ("3", "♣"), ("4", "♣"),
                           ("5", "♣"), ("6", "♣")], leftover_seat=3)
    record = new_round(deck)
    human = quorvan.GameScreen.human_player
    assert quorvan.GameScreen.host_player == 0 and quorvan.called_suit == "♦"
    assert human.calling_card_counts["♠"] == 2 and human.calling_card_counts["BJ"] == 1
    assert [tuple(c) for c in quorvan.GameScreen.bottom_cards] == record.buried
    round_one = record.able_lists[0]
    assert round_one[0] == 1 and list(round_one[1])[0] == 0 and round_one[1][0] == ["♠"]
    assert 3 in round_one[1] and all(len(keys) > 0 for keys in round_one[1].values())
    assert (quorvan.defense_team, quorvan.attack_team) == ([0, 3], [1, 2])
    assert quorvan.is_game_over
    assert loader_refusals(quorvan, quorvan.GameScreen.game_state, clock, monkeypatch, caplog) == []


@pytest.mark.parametrize("hearts, stops", [(12, True), (13, False)])
def test_a_bot_host_with_both_called_cards_buries_one_below_fifteen_trumps(quorvan, new_round, table, caplog,
                                                                          clock, monkeypatch, hearts, stops):
    caplog.set_level(logging.DEBUG, logger="quorvan")
    # Seat 1 calls ♥ and finds the second 7♥ in the bottom: 7♥ twice plus `hearts` hearts in hand.
    deck = arrange(quorvan, {1: [("7", "♥")] + HEARTS[:hearts]},
                   bottom=[("7", "♥")] + [(r, "♣") for r in "23456"] + [("8", "♣"), ("9", "♣")])
    new_round(deck)
    assert quorvan.GameScreen.host_player == 1
    possible = [m for m in caplog.messages if m.startswith("Possible trump cards for player 1: ")]
    assert len(possible) == 1 and possible[0].count("'") // 4 == hearts + 2
    if stops:
        assert table.root.message_label.text == "baguo_message"
        assert quorvan.trick_history == [] and not quorvan.is_game_over
        assert ("update_trick_display", ([], 1, ("7", "♥"), 2)) in table.calls
        assert quorvan.GameScreen.bottom_cards.count(("7", "♥")) == 1
    else:
        assert (quorvan.defense_team, quorvan.attack_team) == ([1], [0, 2, 3])
        assert quorvan.is_game_over
        assert loader_refusals(quorvan, quorvan.GameScreen.game_state, clock, monkeypatch, caplog) == []


def test_with_both_called_cards_in_the_bottom_the_host_plays_alone(quorvan, new_round, table, caplog, clock,
                                                                   monkeypatch):
    deck = arrange(quorvan, {1: [("7", "♥")] + HEARTS[:11]},
                   bottom=[("7", "♥")] + [(r, "♣") for r in "23456"] + [("8", "♣"), ("9", "♣")])

    def counter_call_burying_the_last_copy(bots):
        # A counter-caller's exchange leaves the host's second 7♥ in the bottom.
        host = bots[1]
        bottom = list(quorvan.GameScreen.bottom_cards)
        taken = next(c for c in bottom if c != ("7", "♥"))
        bottom.remove(taken)
        host.hand.remove(("7", "♥"))
        host.hand.append(taken)
        bottom.append(("7", "♥"))
        quorvan.GameScreen.bottom_cards = bottom
        quorvan.is_anti_called, quorvan.anti_called_trump = True, "♠"
        quorvan.GameScreen.trump_suit = "♠"

    record = new_round(deck, counter_call_burying_the_last_copy)
    assert [r for r, _ in record.able_lists] == [1, 2]
    assert quorvan.GameScreen.trump_suit == "♠" and quorvan.called_suit == "♥"
    assert (quorvan.defense_team, quorvan.attack_team) == ([1], [0, 2, 3])
    assert "Nobody holds the called card ('7', '♥'): the host plays alone." in caplog.messages
    assert quorvan.is_game_over
    assert loader_refusals(quorvan, quorvan.GameScreen.game_state, clock, monkeypatch, caplog) == []


def test_nobody_able_to_counter_call_is_never_asked(quorvan, new_round, table):
    # Every 7 and joker pair split across seats: no seat holds two of a kind.
    deck = arrange(quorvan, {0: [("7", "♦"), ("7", "♠"), ("BJ", "BJ")], 1: [("7", "♦"), ("RJ", "RJ")],
                             2: [("7", "♠"), ("7", "♥"), ("BJ", "BJ")], 3: [("7", "♥"), ("7", "♣"), ("RJ", "RJ")]},
                   bottom=[("7", "♣")] + [(r, "♣") for r in "23456"] + [("8", "♣")])
    record = new_round(deck)
    assert record.able_lists == []
    assert "no_anti_call_message" in table.messages
