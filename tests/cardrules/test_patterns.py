"""Pattern names, valid leads and exact matching (trump ♣, rank 7)."""
import pytest

from QuorvCode import cardrules as cr
from cardrules.notation import cards


def pattern(text):
    return cr.detect_pattern(cards(text), "♣", "7")


@pytest.mark.parametrize("text, name", [
    ("", "invalid"),
    ("BJ", "single"),
    ("A♥ A♠", "junk"),
    ("A♣ BJ", "flush_singles_only"),
    ("7♠ 7♥", "flush_singles_only"),
    ("A♥ A♥", "pairs"),
    ("A♥ A♥ K♥ K♥", "tractor"),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥", "tractor"),
    ("A♥ A♥ Q♥ Q♥", "flush_pairs_only"),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥", "flush_pairs_tractors"),
    ("A♥ A♥ K♥ K♥ 9♥ 9♥ 8♥ 8♥", "flush_tractors_only"),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥ 10♥ 10♥", "flush_tractors_only"),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥ 10♥ 10♥ 9♥ 9♥", "flush_tractors_only"),
    ("A♥ A♥ K♥", "flush_singles_pairs"),
    ("A♥ A♥ K♥ K♥ 3♥", "flush_singles_tractors"),
    ("A♥ A♥ K♥ K♥ 9♥ 9♥ 3♥", "flush_singles_pairs_tractors"),
    ("A♥ K♥ 3♥", "flush_singles_only"),
])
def test_detect_pattern(text, name):
    assert pattern(text) == name


def test_no_cards_at_all():
    assert cr.detect_pattern(None, "♣", "7") == "invalid"
    assert cr.is_valid_lead(None, "♣", "7") is False


@pytest.mark.parametrize("text, valid", [
    ("", False), ("A♥ A♠", False), ("A♥", True), ("A♥ K♥ 3♥", True), ("A♥ A♥ K♥ K♥ 9♥ 9♥ 3♥", True),
    ("2♣ BJ 7♦", True),
])
def test_is_valid_lead(text, valid):
    assert cr.is_valid_lead(cards(text), "♣", "7") is valid


@pytest.mark.parametrize("lead, response, matches", [
    ("A♥ A♥", "3♣ 3♣", True),
    ("A♥ A♥", "3♠ 3♠", False),
    ("A♥ A♥", "K♥ Q♥", False),
    ("A♥ A♥", "K♥ 3♣", False),
    ("A♥ A♥", "K♥ K♥ Q♥", False),
    ("A♥ K♥", "5♥ 5♥", True),
    ("A♥ A♥ Q♥ Q♥", "5♥ 5♥ 4♥ 4♥", True),
    ("A♥ A♥ Q♥ Q♥", "9♥ 9♥ 5♥ 5♥", True),
    ("A♥ A♥ K♥ K♥", "Q♥ Q♥ 9♥ 9♥", False),
    ("A♥ A♥ K♥ K♥", "5♥ 5♥ 4♥ 4♥", True),
    ("A♥ A♥ K♥ Q♥", "5♥ 5♥ 4♥ 4♥", False),
    ("A♥ A♥ K♥ Q♥", "9♥ 9♥ 5♥ 5♥", True),
    ("A♥ A♥ K♥ K♥ 9♥ 9♥ 5♥ 5♥", "J♥ J♥ 10♥ 10♥ 4♥ 4♥ 3♥ 3♥", True),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ 9♥ 9♥ 3♥", "J♥ J♥ 10♥ 10♥ 5♥ 5♥ 4♥ 4♥ 2♥", False),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ 9♥ 9♥ 3♥", "J♥ J♥ 10♥ 10♥ 9♥ 9♥ 5♥ 5♥ 2♥", True),
    ("A♥ A♥ Q♥ Q♥ 3♥ 2♥", "J♥ J♥ 9♥ 5♥ 4♥ 3♥", False),
    ("A♥ A♥ Q♥ Q♥ 3♥ 2♥", "J♥ J♥ 9♥ 9♥ 4♥ 3♥", True),
    ("A♥ A♥ Q♥ Q♥ 3♥ 2♥", "J♥ J♥ 10♥ 10♥ 4♥ 3♥", True),
    ("A♥ A♥ Q♥ Q♥ 3♥ 2♥", "J♥ 10♥ 9♥ 5♥ 4♥ 3♥", False),
    ("A♥ A♥ Q♥ Q♥ 9♥ 9♥ 5♥ 5♥", "J♥ J♥ 10♥ 10♥ 4♥ 4♥ 3♥ 3♥", True),
    ("A♥ A♥ K♥ K♥ 9♥ 9♥ 8♥ 8♥", "J♥ J♥ 10♥ 10♥ 4♥ 4♥ 3♥ 3♥", True),
    ("A♥ A♥ K♥ K♥ 9♥ 9♥ 8♥ 8♥", "J♥ J♥ 10♥ 10♥ 4♥ 4♥ 2♥ 2♥", False),
    ("A♥ A♥ K♥ K♥ 3♥", "Q♥ Q♥ J♥ J♥ 2♥", True),
    ("A♥ A♥ K♥ K♥ 3♥", "Q♥ Q♥ 10♥ 10♥ 2♥", False),
    ("A♥", "3♣", True),
    ("A♥", "A♠", False),
    ("3♣ 3♣ 2♣ 2♣", "RJ RJ BJ BJ", True),
])
def test_is_exact_pattern_match(lead, response, matches):
    lead_cards = cards(lead)
    assert cr.is_exact_pattern_match(pattern(lead), lead_cards, cards(response), "♣", "7") is matches


def test_exact_match_with_a_pattern_name_that_is_none_of_the_patterns():
    assert cr.is_exact_pattern_match("something", cards("A♥"), cards("K♥"), "♣", "7") is False
    assert cr.is_exact_pattern_match("flush_something", cards("A♥ K♥"), cards("Q♥ J♥"), "♣", "7") is False


def test_exact_match_of_two_empty_plays_fails():
    assert cr.is_exact_pattern_match("invalid", [], cards("A♥"), "♣", "7") is False
    with pytest.raises(ValueError):
        cr.is_exact_pattern_match("invalid", [], [], "♣", "7")
