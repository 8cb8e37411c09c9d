"""Trump choice, partners and counter-calls."""
import random

import pytest

from QuorvCode import cardrules as cr
from cardrules.notation import card, cards


@pytest.mark.parametrize("hand, suit", [
    ("7♠ 7♦ 2♠ 3♠ 4♠ 5♠ 6♠ 2♦ 3♦ 4♦ 5♦ 6♦", "♠"),
    ("7♦ 2♠ 3♠ 4♠ 5♠ 6♠ 8♠ 9♠ 10♠ J♠ Q♠", "♦"),
    ("2♠ 3♥ A♣ BJ", "♠"),
    ("", "♠"),
    ("7♣ 7♥ 2♥ 3♥ 2♣ 3♣ 4♣ BJ RJ", "♣"),
    ("7♣ 7♥ 2♥ 2♣", "♥"),
])
def test_evaluate_hand_strength(hand, suit):
    assert cr.evaluate_hand_strength(cards(hand), "7") == suit
    assert cr.evaluate_hand_strength(hand=cards(hand), trump_rank="7") == suit


@pytest.mark.parametrize("call, argument", [
    (lambda: cr.evaluate_hand_strength(tuple(cards("7♠")), "7"), "hand"),
    (lambda: cr.evaluate_hand_strength(None, "7"), "hand"),
    (lambda: cr.evaluate_hand_strength(cards("7♠"), 7), "trump_rank"),
    (lambda: cr.evaluate_hand_strength(cards("7♠"), None), "trump_rank"),
    (lambda: cr.choose_trump(None), "bots_hands"),
    (lambda: cr.choose_trump((cards("7♠"),)), "bots_hands"),
])
def test_typed_arguments(call, argument):
    with pytest.raises(TypeError, match=argument):
        call()


def test_choose_trump_takes_the_first_hand_with_a_seven():
    hands = [cards("2♠ A♥"), cards("7♥ 3♥ 4♥ 2♠"), cards("K♦"), cards("7♠ 2♠ 3♠ 4♠ 5♠")]
    assert cr.choose_trump(hands) == (1, "♥", "7")
    assert cr.choose_trump(bots_hands=hands) == (1, "♥", "7")


def test_choose_trump_without_a_seven_draws_from_the_shared_random_source():
    hands = [cards("2♠"), cards("3♥"), [], cards("K♦")]
    seat, suit, rank = cr.choose_trump(hands)
    assert seat == 0 and suit in cr.SUITS and rank == "7"
    random.seed(11)
    drawn = [cr.choose_trump(hands)[1] for _ in range(20)]
    # random.choice over SUITS ("♠", "♥", "♣", "♦") after seed 11
    assert "".join(drawn) == "♦♦♦♥♥♦♥♠♦♣♥♠♠♦♦♥♠♠♠♠"


class Player:
    def __init__(self, player_id, hand):
        self.player_id = player_id
        self.hand = cards(hand)
        self.partner_id = ["untouched"]


@pytest.mark.parametrize("hands, defense, attack, partners", [
    (["7♥ 2♠", "3♠", "A♦ 7♥", "K♣"], [0, 2], [1, 3], [[2], [3], [0], [1]]),
    (["3♠", "7♥ 2♠ 7♥", "A♦", "K♣"], [1], [0, 2, 3], [[2, 3], [1], [0, 3], [0, 2]]),
    (["7♥", "7♥", "7♥", "K♣"], [0, 1], [2, 3], [[1], [0], [3], [2]]),
])
def test_find_partners(hands, defense, attack, partners):
    bots = [Player(i, hand) for i, hand in enumerate(hands)]
    result = cr.find_partners(bots, card("7♥"))
    assert result[0] is bots
    assert result[1:] == (defense, attack)
    assert [bot.partner_id for bot in bots] == partners


def test_find_partners_without_a_holder_fails_and_changes_nothing():
    bots = [Player(i, "2♠") for i in range(4)]
    with pytest.raises(ValueError):
        cr.find_partners(bots, card("7♥"))
    assert all(bot.partner_id == ["untouched"] for bot in bots)


SEVEN_DIAMONDS_NINE_SPADES = "7♣ 2♦ 3♦ 4♦ 5♦ 6♦ 8♦ 2♠ 3♠ 4♠ 5♠ 6♠ 8♠ 9♠ 10♠"


@pytest.mark.parametrize("suits, hand, in_force, is_user, expected", [
    (["♠", "♦", "BJ"], "", "♥", True, (True, ["♠", "BJ"])),
    (["BJ", "♠", "♦"], "", None, True, (True, ["♦", "♠", "BJ"])),
    (["♠", "♦"], SEVEN_DIAMONDS_NINE_SPADES, None, False, (True, ["♦"])),
    (["♠", "♦"], SEVEN_DIAMONDS_NINE_SPADES, "♦", False, (True, ["♠"])),
    (["BJ"], "BJ RJ 7♠ 7♥", None, False, (True, ["BJ"])),
    (["BJ", "RJ"], "BJ 7♠ 7♥ A♠ K♠ Q♠ J♠ 10♠ 9♠ 8♠", None, False, (False, [])),
    (["♠", "BJ", "RJ"], "", "RJ", True, (False, [])),
    (["♠", "BJ", "RJ"], "BJ BJ RJ RJ 7♠ 7♠", "RJ", False, (False, [])),
    (["♥", "♣"], "2♠ 3♠ 4♠", None, False, (False, [])),
    ([], "BJ BJ RJ RJ", None, False, (False, [])),
])
def test_check_anti_call(suits, hand, in_force, is_user, expected):
    offered = list(suits)
    assert cr.check_anti_call(offered, cards(hand), in_force, is_user) == expected
    assert offered == suits


def test_check_anti_call_defaults():
    assert cr.check_anti_call(["♦"], cards("")) == (False, [])
    assert cr.check_anti_call(anti_suits=["♦"], hand=[], is_user=True) == (True, ["♦"])
    assert cr.check_anti_call(["♠"], None, "♦", True) == (True, ["♠"])
