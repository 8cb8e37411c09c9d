"""The headless round loop: dealing, the order of play, the cut of later plays, scoring and its log lines."""
import logging
import random
import re
from collections import Counter

import pytest

from QuorvCode import cardrules
from cardrules.bot_cards import cards


class ScriptedPlayer:
    """A duck-typed player: any object with `hand` and `play` takes part in the loop."""

    def __init__(self, hand, plays=None):
        self.hand = cards(hand)
        self.plays = [cards(p) for p in plays] if plays else None

    def play(self, trick):
        if self.plays:
            return self.plays.pop(0)
        return self.hand[:1]


def messages(caplog, level=None):
    return [r.getMessage() for r in caplog.records if r.name == "quorvan" and (level is None or r.levelno == level)]


class TestDeal:
    def test_full_deck(self):
        deck = cardrules.create_deck()
        original = list(deck)
        random.seed(7)
        hands, bottom = cardrules.deal_cards(deck)
        assert [len(h) for h in hands] == [25, 25, 25, 25] and len(bottom) == 8
        assert Counter(sum(hands, []) + bottom) == Counter(original)
        assert deck != original and sorted(deck) == sorted(original)
        assert hands[1] == deck[25:50] and bottom == deck[100:]

    def test_shared_random_source_makes_deals_repeatable(self):
        random.seed(11)
        first = cardrules.deal_cards(cardrules.create_deck())
        random.seed(11)
        assert cardrules.deal_cards(cardrules.create_deck()) == first

    @pytest.mark.parametrize("size", [0, 1, 2, 3, 108, 1000])
    def test_shuffles_as_random_shuffle_does(self, size):
        for seed in range(30):
            random.seed(seed)
            expected = list(range(size))
            random.shuffle(expected)
            after_shuffle = random.getstate()
            random.seed(seed)
            deck = list(range(size))
            cardrules.deal_cards(deck)
            assert deck == expected, f"seed {seed}"
            assert random.getstate() == after_shuffle, f"seed {seed}: the generator moved on differently"

    def test_a_rebound_shuffle_is_the_one_called(self, monkeypatch):
        seen = []
        monkeypatch.setattr(random, "shuffle", lambda deck: (seen.append(list(deck)), deck.reverse()))
        deck = list(range(108))
        hands, bottom = cardrules.deal_cards(deck)
        assert seen == [list(range(108))] and deck == list(range(107, -1, -1)) and bottom == list(range(7, -1, -1))

    @pytest.mark.parametrize("owner, name, replacement", [
        ("generator", "getrandbits", lambda k: 0),
        ("generator", "_randbelow", lambda n: n - 1),
        ("class", "_randbelow", lambda self, n: 0),
    ])
    def test_rebound_draws_are_used(self, owner, name, replacement):
        target = random._inst if owner == "generator" else random.Random
        saved = vars(target).get(name)
        setattr(target, name, replacement)
        try:
            random.seed(3)
            expected = list(range(108))
            random.shuffle(expected)
            random.seed(3)
            deck = list(range(108))
            cardrules.deal_cards(deck)
        finally:
            # Put back exactly what was there: the instance had no attribute of its own.
            if saved is None:
                delattr(target, name)
            else:
                setattr(target, name, saved)
        assert deck == expected

    def test_the_generator_of_a_rebound_shuffle_draws(self, monkeypatch):
        expected = list(range(108))
        random.Random(5).shuffle(expected)
        monkeypatch.setattr(random, "shuffle", random.Random(5).shuffle)
        deck = list(range(108))
        cardrules.deal_cards(deck)
        assert deck == expected

    def test_a_deck_that_is_not_a_list_meets_random_shuffle(self):
        with pytest.raises(TypeError, match="does not support item assignment"):
            cardrules.deal_cards(tuple(cardrules.create_deck()))

    def test_hundred_cards_leave_no_bottom(self):
        hands, bottom = cardrules.deal_cards(cardrules.create_deck()[:100])
        assert [len(h) for h in hands] == [25] * 4 and bottom == []


def unshuffled_round():
    """Four players holding the unshuffled deck in 25-card slices, and its last 8 cards as the bottom."""
    deck = cardrules.create_deck()
    players = [ScriptedPlayer("") for _ in range(4)]
    for seat, player in enumerate(players):
        player.hand = deck[seat * 25:(seat + 1) * 25]
    return players, deck[100:]


def discard_given(discards):
    """A stand-in for discard_bottom that puts exactly `discards` back."""
    def discard(hand, trump_suit=None, trump_rank=None, is_baguo=False, called_suit=None):
        kept = list(hand)
        for card in discards:
            kept.remove(card)
        return kept, list(discards)
    return discard


def simple_round(monkeypatch, discards="2♦ 3♦ 4♦ 6♦ 8♦ 9♦ J♦ Q♦"):
    players = [ScriptedPlayer("3♠"), ScriptedPlayer("4♠"), ScriptedPlayer("8♠"), ScriptedPlayer("6♠")]
    monkeypatch.setattr(cardrules, "discard_bottom", discard_given(cards(discards)))
    return players, cards(discards)


class TestSimulateRound:
    def test_teams_and_order_of_play(self, caplog):
        players, bottom = unshuffled_round()
        with caplog.at_level(logging.DEBUG, logger="quorvan"):
            cardrules.simulate_round(players, "♥", "7", 3, bottom, 3)
        lines = messages(caplog)
        assert "Defense: Players [3, 1], Attack: Players [0, 2]" in lines
        order = [int(m.split()[1]) for m in lines if m.startswith("Player ") and " plays: " in m]
        winners = [int(m.split()[2].rstrip(",")) for m in lines if m.startswith("Winner: Player ")]
        assert len(order) == 4 * len(winners) == 100
        leaders = [3] + winners[:-1]
        assert order == [(leader + i) % 4 for leader in leaders for i in range(4)]

    def test_bottom_lines_and_discard(self, caplog):
        players, bottom = unshuffled_round()
        with caplog.at_level(logging.DEBUG, logger="quorvan"):
            cardrules.simulate_round(players, "♥", "7", 0, bottom, 0)
        lines = messages(caplog)
        assert lines[0] == "Player 0 receives bottom cards: " + repr(bottom)
        assert lines[1].startswith(" and discards: [(") and all(p.hand == [] for p in players)

    def test_later_plays_are_cut_to_the_lead_count(self, monkeypatch, caplog):
        _, discards = simple_round(monkeypatch)
        players = [ScriptedPlayer("3♠ 4♠", ["3♠"]), ScriptedPlayer("5♠ 6♠", ["5♠ 6♠"]),
                   ScriptedPlayer("8♠ 9♠"), ScriptedPlayer("J♠ Q♠")]
        with caplog.at_level(logging.DEBUG, logger="quorvan"):
            cardrules.simulate_round(players, "♥", "7", 0, discards, 0)
        assert "Player 1 plays: [('5', '♠')]" in messages(caplog)
        assert players[1].hand == [] and players[0].hand == []

    def test_shorter_plays_are_recorded_whole(self, monkeypatch, caplog):
        _, discards = simple_round(monkeypatch)
        players = [ScriptedPlayer("3♠ 4♠", ["3♠ 4♠"]), ScriptedPlayer("5♠ 6♠", ["5♠"]),
                   ScriptedPlayer("8♠ 9♠", ["8♠ 9♠"]), ScriptedPlayer("J♠ Q♠", ["J♠ Q♠"])]
        with caplog.at_level(logging.DEBUG, logger="quorvan"):
            cardrules.simulate_round(players, "♥", "7", 0, discards, 2)
        lines = messages(caplog)
        assert "Player 1 plays: [('5', '♠')]" in lines and players[1].hand == cards("6♠")

    @pytest.mark.parametrize("trick_points, verdict", [
        (80, "Defense team holds \u2014 they win the round!"),
        (85, "Attack team wins the round!"),
    ])
    def test_threshold(self, monkeypatch, caplog, trick_points, verdict):
        monkeypatch.setattr(cardrules, "get_winner", lambda trick, suit, rank: 1)
        monkeypatch.setattr(cardrules, "calculate_score", lambda trick: trick_points if len(trick) == 4 else 0)
        players, bottom = simple_round(monkeypatch)
        with caplog.at_level(logging.INFO, logger="quorvan"):
            assert cardrules.simulate_round(players, "♥", "7", 0, bottom, 0) == trick_points
        assert messages(caplog, logging.INFO) == ["Attack team receives bottom score: 0",
                                                  f"Attack Team Score: {trick_points}", verdict]

    @pytest.mark.parametrize("last_winner, counted", [(1, True), (2, False)])
    def test_bottom_points_go_to_an_attack_that_takes_the_last_trick(self, monkeypatch, caplog, last_winner, counted):
        monkeypatch.setattr(cardrules, "get_winner", lambda trick, suit, rank: last_winner)
        players, bottom = simple_round(monkeypatch, discards="K♦ 10♦ 5♦ 5♣ 2♦ 3♦ 4♦ 6♦")
        with caplog.at_level(logging.INFO, logger="quorvan"):
            score = cardrules.simulate_round(players, "♥", "7", 0, bottom, 0)
        assert score == (30 if counted else 0)
        assert ("Attack team receives bottom score: 30" in messages(caplog)) is counted

    @pytest.mark.parametrize("offered, refused", [
        ("A♣", "('A', '♣')"),          # a card the hand does not hold
        ("8♠ 8♠", "('8', '♠')"),        # a second copy of a card held once
    ])
    def test_a_card_not_in_the_hand_is_refused_before_any_hand_changes(self, monkeypatch, caplog, offered, refused):
        _, discards = simple_round(monkeypatch)
        players = [ScriptedPlayer("3♠ 4♠", ["3♠ 4♠"]), ScriptedPlayer("5♠ 6♠", ["5♠ 6♠"]),
                   ScriptedPlayer("8♠ 9♠", [offered]), ScriptedPlayer("J♠ Q♠", ["J♠ Q♠"])]
        hands_at_lead = []
        lead = players[0].play

        def note_hands_then_lead(trick):
            hands_at_lead.append([list(p.hand) for p in players])
            return lead(trick)

        players[0].play = note_hands_then_lead
        with pytest.raises(ValueError, match="^" + re.escape(f"Player 2 cannot play {refused}: it is not in the hand")):
            cardrules.simulate_round(players, "♥", "7", 0, discards, 2)
        assert [p.hand for p in players] == hands_at_lead[0]
        assert players[3].plays == [cards("J♠ Q♠")]  # the trick stopped at the refused play

    def test_single_card_tricks_of_full_hands(self, caplog):
        players, bottom = unshuffled_round()
        with caplog.at_level(logging.DEBUG, logger="quorvan"):
            cardrules.simulate_round(players, "♥", "7", 0, bottom, 0)
        assert sum(m.startswith("Winner: Player ") for m in messages(caplog)) == 25


class TestPlayGame:
    def test_zero_rounds(self, caplog):
        with caplog.at_level(logging.DEBUG, logger="quorvan"):
            cardrules.play_game(0)
        assert messages(caplog) == ["\n=== Game Over ==="]

    def test_seeded_rounds_repeat(self, caplog):
        def run():
            caplog.clear()
            random.seed(5)
            with caplog.at_level(logging.DEBUG, logger="quorvan"):
                cardrules.play_game(2)
            return messages(caplog)
        first = run()
        assert first == run()
        assert first[0] == "\n=== Round 1 ===" and first[-1] == "\n=== Game Over ==="
        assert "\n=== Round 2 ===" in first
        assert sum(m.startswith("Trump Suit: ") and ", Trump Rank: 7, Chosen by Player " in m for m in first) == 2
