"""RuleBasedBot.play: the lead ladder and search, and the answers to a flush lead, card for card."""
import logging
import random

import pytest

from QuorvCode import cardrules
from cardrules.bot_cards import cards, make_bot
from support.threads import run_in_threads


def lead(hand, trump_suit="♥", **attributes):
    bot = make_bot(hand, trump_suit=trump_suit, **attributes)
    before = list(bot.hand)
    chosen = bot.play([])
    assert bot.hand == before
    return chosen


class TestLead:
    @pytest.mark.parametrize("hand, trump_suit, expected", [
        # aces: a single ace takes both kings of its suit along, or goes alone
        ("3♦ A♠ K♠ 9♣ K♠", "♥", "A♠ K♠ K♠"),
        ("3♦ A♠ K♠ 9♣ 9♣", "♥", "A♠"),
        # a pair of aces takes its kings, and the queens when they make the run
        ("A♥ A♥ K♥ Q♥ 3♦", "♠", "A♥ A♥ K♥"),
        ("A♥ A♥ K♥ Q♥ Q♥", "♠", "A♥ A♥ K♥ Q♥ Q♥"),
        ("A♥ A♥ K♥ K♥ Q♥", "♠", "A♥ A♥ K♥ K♥ Q♥"),
        ("A♦ A♣ A♣ K♣ K♣", "♠", "A♦"),
        # plain tractor, then plain pair, strongest first
        ("4♠ 4♠ 5♠ 5♠ A♥", "♥", "5♠ 5♠ 4♠ 4♠"),
        ("K♣ K♣ 9♣ 9♣", "♥", "K♣ K♣"),
        # a plain king before any trump structure
        ("3♠ K♦ 5♣ K♠ A♥ A♥", "♥", "K♦"),
        # trump structures leave the jokers out
        ("RJ RJ BJ BJ 2♥ 2♥ 3♠", "♥", "2♥ 2♥"),
        # lowest structure or card
        ("RJ RJ 2♠ 3♦", "♥", "2♠"),
        ("RJ RJ 3♦", "BJ", "RJ RJ"),
        ("RJ RJ 3♦ 4♣", "BJ", "3♦"),
        ("RJ RJ BJ BJ 3♠", "♥", "BJ BJ RJ RJ"),
        ("RJ RJ BJ BJ 3♠ 4♦", "♥", "3♠"),
        ("9♥", "♥", "9♥"),
    ])
    def test_ladder(self, hand, trump_suit, expected):
        assert lead(hand, trump_suit) == cards(expected)

    def test_equal_values_keep_hand_order(self):
        assert lead("7♣ 7♣ 7♠ 7♠ 3♦", "♥") == cards("7♣ 7♣")

    def test_flush_into_a_suit_the_others_are_out_of(self, caplog):
        voids = {"♠": [1, 2, 3], "♥": [], "♣": [], "♦": [], "TRUMP": []}
        with caplog.at_level(logging.DEBUG, logger="quorvan"):
            assert lead("3♠ 9♠ 5♠ 4♦", suit_empty_players=voids) == cards("9♠ 5♠ 3♠")
        assert "Player 0 has suit_empty_players: {'♠': [1, 2, 3], '♥': [], '♣': [], '♦': [], 'TRUMP': []}" in [
            r.getMessage() for r in caplog.records]

    @pytest.mark.parametrize("hand, voids, expected", [
        ("3♠ 9♠ 5♠ 4♦", {"♠": [0, 2, 3]}, "3♠"),          # own seat among the three
        ("3♠ 9♠ 4♦ 2♣", {"♠": [1, 2, 3]}, "2♣"),          # fewer than three cards of the suit
        ("RJ 3♥ 5♥", {"TRUMP": [1, 2, 3]}, "RJ 5♥ 3♥"),    # a whole hand of trumps
        ("RJ 3♥ 5♥ 2♣", {"TRUMP": [1, 2, 3]}, "2♣"),
    ])
    def test_flush_conditions(self, hand, voids, expected):
        full = {"♠": [], "♥": [], "♣": [], "♦": [], "TRUMP": []}
        full.update(voids)
        assert lead(hand, suit_empty_players=full) == cards(expected)


SINGLES = "A♠ K♠ Q♠"


def answer(hand, lead_cards=SINGLES, trick=None, partner_id=(2,), trump_suit="♥"):
    bot = make_bot(hand, trump_suit=trump_suit, partner_id=list(partner_id))
    before = list(bot.hand)
    chosen = bot.play(trick if trick is not None else [(1, cards(lead_cards))])
    assert bot.hand == before
    return chosen


class TestFlushAnswers:
    @pytest.mark.parametrize("hand, lead_cards, expected", [
        ("J♠ 2♠ 9♠ 3♦", SINGLES, "J♠ 9♠ 2♠"),
        ("A♠ J♠ 9♠ 9♠ 4♠ 2♠ 3♦", SINGLES, "J♠ 4♠ 2♠"),
        ("A♠ 10♠ 8♠ 8♠ 6♠ 2♠ 3♦", "K♠ K♠ 5♠ 5♠ 3♠", "10♠ 6♠ 2♠ 8♠ 8♠"),
        ("K♠ K♠ Q♠ Q♠ J♠ 4♠ 3♦", "9♠ 9♠ 8♠ 8♠ A♠", "4♠ K♠ Q♠ K♠ Q♠"),
        ("5♠ 3♦ 8♣ K♦ RJ 7♣", SINGLES, "8♣ 3♦ 5♠"),
        ("5♠ 2♦ 2♦ 9♣ 8♣ 6♣", SINGLES, "8♣ 6♣ 5♠"),
        ("5♠ 2♦ 2♦ 9♣ 8♣", SINGLES, "2♦ 2♦ 5♠"),
        ("A♥ A♥ 9♥ 9♥ 4♥ 3♥ 8♣ 2♦", "K♠ K♠ 5♠ 5♠ 3♠", "3♥ A♥ 9♥ A♥ 9♥"),
        ("A♥ A♥ 9♥ 9♥ 4♥ 4♥ 8♣ 2♦", "K♠ K♠ 5♠ 5♠ 3♠", "A♥ 9♥ 4♥ 9♥ 4♥"),
        ("A♥ 9♥ 4♥ 8♣ 2♦ RJ", SINGLES, "4♥ 8♣ 2♦"),
        # too few trumps, or too few trump pairs, to ruff: the discard
        ("A♥ 9♥ 8♣ 2♦ 3♣", "K♠ K♠ 5♠", "8♣ 3♣ 2♦"),
        ("A♥ A♥ 9♥ 4♥ 3♥ 8♣ 2♦", "K♠ K♠ 5♠ 5♠ 3♠", "9♥ 4♥ 3♥ 8♣ 2♦"),
        # a trump flush against a hand without trumps
        ("3♠ K♣ 5♦ 2♣", "A♥ K♥ Q♥", "5♦ 3♠ 2♣"),
    ])
    def test_answers_against_an_opponent(self, hand, lead_cards, expected):
        assert answer(hand, lead_cards) == cards(expected)

    def test_short_with_a_partner_winning_gives_points(self):
        trick = [(2, cards(SINGLES))]
        assert answer("5♠ 3♦ 8♣ K♦ RJ 7♣", trick=trick) == cards("3♦ K♦ 5♠")

    def test_void_and_not_to_beat_gives_points(self, caplog):
        trick = [(2, cards(SINGLES)), (3, cards("2♠ 3♠ 4♠"))]
        with caplog.at_level(logging.DEBUG, logger="quorvan"):
            assert answer("K♦ 10♣ 3♦ 9♣ RJ", trick=trick) == cards("3♦ K♦ 10♣")
        assert "Player 0 not to beat, giving point cards: [('RJ', 'RJ'), ('9', '♣'), ('3', '♦'), ('K', '♦'), " \
               "('10', '♣')]" in [r.getMessage() for r in caplog.records]

    def test_too_small_a_hand_is_logged_and_played_whole(self, caplog):
        with caplog.at_level(logging.DEBUG, logger="quorvan"):
            assert answer("5♠ 3♦") == cards("3♦ 5♠")
        messages = [r.getMessage() for r in caplog.records]
        assert "leads flush pattern: flush_singles_only, pairs: [], tractors: []" in messages
        errors = [r.getMessage() for r in caplog.records if r.levelno == logging.ERROR]
        assert errors == ["Candidate cards length mismatch: expected 3, got 2"]

    def test_ruff_is_logged(self, caplog):
        with caplog.at_level(logging.DEBUG, logger="quorvan"):
            answer("A♥ A♥ 9♥ 9♥ 4♥ 3♥ 8♣ 2♦", "K♠ K♠ 5♠ 5♠ 3♠")
        messages = [r.getMessage() for r in caplog.records]
        assert "leads flush pattern: flush_singles_pairs, pairs: [('K', '♠'), ('5', '♠')], tractors: []" in messages
        assert "Player 0 can beat flush lead with trump cards: [('3', '♥'), ('A', '♥'), ('9', '♥'), ('A', '♥'), " \
               "('9', '♥')]" in messages

    def test_no_debug_text_without_debug(self, caplog):
        with caplog.at_level(logging.INFO, logger="quorvan"):
            answer("5♠ 2♦ 2♦ 9♣ 8♣")
        assert caplog.records == []


class TestOrdinaryFollow:
    def test_follow_is_legal_and_creates_the_evaluator(self, caplog):
        bot = make_bot("Q♠ 3♠ 3♠ 8♦", partner_id=[2])
        with caplog.at_level(logging.DEBUG, logger="quorvan"):
            chosen = bot.play([(1, cards("K♠ K♠"))])
        assert chosen == cards("3♠ 3♠")
        assert bot.hand == cards("Q♠ 3♠ 3♠ 8♦") and hasattr(bot, "_evaluator")
        messages = [r.getMessage() for r in caplog.records]
        assert "Current trick winner: 1, lead player: 1, partner_id: [2]" in messages
        assert "Player 0 matched suit: enough, pattern: True, candidate: [('3', '♠'), ('3', '♠')]" in messages
        assert "Player 0 partner_is_strong: False, current_winner: 1" in messages
        assert any(m.startswith("Player 0 strategic choices: [{'play': [('3', '♠'), ('3', '♠')], 'score': ")
                   for m in messages)

    def test_lead_leaves_no_evaluator(self):
        bot = make_bot("Q♠ 3♦")
        bot.play([])
        assert not hasattr(bot, "_evaluator")


def test_bots_on_several_threads_decide_as_they_do_alone():
    random.seed(3)
    positions = []
    for _ in range(40):
        hands, _ = cardrules.deal_cards(cardrules.create_deck())
        leader = make_bot(hands[0])
        positions.append((hands[1], [(0, leader.play([]))]))

    def decide(hand, trick):
        return make_bot(hand, player_id=1).play(trick)

    alone = [decide(hand, trick) for hand, trick in positions]
    together = [None] * len(positions)

    def worker(offset):
        for i in range(offset, len(positions), 4):
            for _ in range(5):
                together[i] = decide(*positions[i])

    run_in_threads(worker, 4)
    assert together == alone
