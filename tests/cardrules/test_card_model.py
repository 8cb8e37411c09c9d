"""Constants, the deck and the judgements of single cards."""
import pytest

from QuorvCode import cardrules as cr
from cardrules.notation import card, cards


def test_constants():
    assert cr.RANKS == ["2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"]
    assert cr.SUITS == ["\u2660", "\u2665", "\u2663", "\u2666"]
    assert cr.JOKERS == ["BJ", "RJ"]
    assert cr.LEAD_RANK == "7"
    assert cr.POINT_CARDS == ["K", "10"]
    assert list(cr.ANTI_CALL_SUIT_VALUE.items()) == [("♠", 4), ("♥", 3), ("♣", 2), ("♦", 1), ("BJ", 5), ("RJ", 6)]
    assert cr.logger.name == "quorvan"


def test_all_lists_exactly_the_public_names():
    namespace = {}
    exec("from QuorvCode.cardrules import *", namespace)
    public = set(namespace) - {"__builtins__"}
    assert public == set(cr.__all__)
    assert len(cr.__all__) == len(set(cr.__all__))
    for name in ["RANKS", "Card", "Play", "logger", "create_deck", "find_matching_pattern", "check_anti_call"]:
        assert name in public


def test_deck():
    deck = cr.create_deck()
    assert len(deck) == 108
    assert deck[:4] == cards("2♠ 2♠ 3♠ 3♠")
    assert deck[103] == card("A♦")
    assert deck[104:] == cards("BJ RJ BJ RJ")
    one = cr.create_deck(1)
    assert len(one) == 54 and one[-2:] == cards("BJ RJ")
    assert cr.create_deck(num_decks=0) == [] and cr.create_deck(-1) == []
    assert all(type(c) is tuple and type(c[0]) is str for c in deck)
    assert cr.create_deck() is not cr.create_deck()


@pytest.mark.parametrize("trump_suit, text, value", [
    ("♥", "7♥", 114), ("♥", "7♠", 113), ("♥", "6♥", 105), ("♥", "8♥", 106), ("♥", "A♥", 112),
    ("♥", "A♠", 12), ("♥", "2♣", 1), ("♥", "BJ", 115), ("♥", "RJ", 116),
    ("BJ", "7♦", 13), ("BJ", "A♥", 12), ("BJ", "BJ", 14), ("RJ", "RJ", 15),
    (None, "A♥", 12), (None, "7♦", 113), (None, "BJ", 115), (None, "RJ", 116),
])
def test_card_value(trump_suit, text, value):
    assert cr.card_value(card(text), trump_suit, "7") == value
    assert cr.card_value(card=card(text), trump_suit=trump_suit, trump_rank="7") == value


@pytest.mark.parametrize("trump_rank, text, value", [("2", "3♥", 1), ("2", "A♥", 12), ("A", "2♥", 1), ("A", "K♥", 12)])
def test_card_value_for_other_trump_ranks(trump_rank, text, value):
    assert cr.card_value(card(text), "♠", trump_rank) == value


@pytest.mark.parametrize("bad", [("A",), ("A", "♥", "x"), "A♥", ("1", "♥"), ("A", "X"), ("BJ", "RJ"), None, 5])
def test_a_card_that_is_no_card_is_refused(bad):
    with pytest.raises(ValueError):
        cr.card_value(bad, "♥", "7")
    with pytest.raises(ValueError):
        cr.is_trump(bad, "♥", "7")


def test_card_value_needs_the_trump_rank_only_where_it_uses_it():
    assert cr.card_value(card("RJ"), None, None) == 116
    with pytest.raises(ValueError):
        cr.card_value(card("A♠"), None, None)


def test_cards_given_as_lists_are_read():
    assert cr.card_value(["7", "♥"], "♥", "7") == 114
    assert cr.get_pairs([["A", "♥"], ("A", "♥")], "♣", "7") == [card("A♥")]


@pytest.mark.parametrize("text, points", [("5♣", 5), ("10♠", 10), ("K♦", 10), ("A♥", 0), ("BJ", 0), ("RJ", 0)])
def test_point_value(text, points):
    assert cr.point_value(card(text)) == points


def test_trumps_and_effective_suits():
    assert cr.get_card_suit(card("7♠"), "♥", "7") == "TRUMP"
    assert cr.get_card_suit(card("A♠"), "♥", "7") == "♠"
    assert cr.get_card_suit(card("BJ"), "BJ", "7") == "TRUMP"
    assert cr.is_trump(card("A♥"), "BJ", "7") is False
    assert cr.is_trump(card("7♦"), "BJ", "7") is True
    assert cr.is_trump(card("A♠"), None, "7") is False
    assert cr.is_trump(card("7♠"), None, "7") is True
    assert cr.is_trump(card("2♥"), "♥", "7") is True


def test_get_cards_of_suit():
    hand = cards("7♠ A♠ 3♥ BJ 7♣ K♠ 7♥ 2♦")
    assert cr.get_cards_of_suit(hand, "♠", "♥", "7") == cards("A♠ K♠")
    trumps = cards("BJ 7♥ 7♠ 7♣ 3♥")
    assert cr.get_cards_of_suit(hand, "♥", "♥", "7") == trumps
    assert cr.get_cards_of_suit(hand, "TRUMP", "♥", "7") == trumps
    assert cr.get_cards_of_suit(cards("7♣ 7♠"), "TRUMP", "♥", "7") == cards("7♣ 7♠")
    assert cr.get_cards_of_suit(hand, "♣", "♥", "7") == []
    assert cr.get_cards_of_suit(hand, "nothing", "♥", "7") == []
    before = list(hand)
    cr.get_cards_of_suit(hand, "♠", "♥", "7")
    assert hand == before


def test_get_cards_of_suit_without_trump_rank_sorts_only_two_or_more():
    assert cr.get_cards_of_suit(cards("5♠ BJ"), "♠", None, None) == cards("5♠")
    with pytest.raises(ValueError):
        cr.get_cards_of_suit(cards("5♠ 6♠"), "♠", None, None)


def test_card_sort_key():
    assert cr.card_sort_key(card("RJ"), "♠", "7") == (0, -1, -116)
    assert cr.card_sort_key(card("K♥"), "♠", "7") == (1, -3, -11)
    from functools import partial
    hand = cards("2♦ K♥ 7♥ A♠ RJ 3♣ 7♠ 7♦ BJ 5♥")
    hand.sort(key=partial(cr.card_sort_key, trump_suit="♠", trump_rank="7"))
    assert hand == cards("RJ BJ 7♠ 7♥ 7♦ A♠ K♥ 5♥ 3♣ 2♦")


def test_freeze_cards():
    assert cr.freeze_cards([["7", "♠"], ("A", "♥")]) == cards("7♠ A♥")
    assert cr.freeze_cards([]) == []
    given = [["7", "♠"]]
    frozen = cr.freeze_cards(given)
    assert type(frozen[0]) is tuple and given == [["7", "♠"]]
    assert cr.freeze_cards([["x", "y", "z"]]) == [("x", "y", "z")]
