"""Pairs, tractors and cutting tractors to the lead's lengths (trump ♣, rank 7 unless said)."""
import pytest

from QuorvCode import cardrules as cr
from cardrules.notation import cards


def pairs_tractors(text, trump_suit="♣"):
    return cr.get_pairs_tractors(cards(text), trump_suit, "7")


def test_no_repeated_card():
    assert cr.get_pairs(cards("A♥ K♥ 3♠"), "♣", "7") == []
    assert pairs_tractors("A♥ K♥ 3♠") == ([], [])
    assert pairs_tractors("") == ([], [])
    assert cr.get_pairs_duplicated([], "♣", "7") == []


def test_pairs_in_display_order():
    assert cr.get_pairs(cards("A♥ K♥ A♥ K♥"), "♣", "7") == cards("A♥ K♥")
    assert cr.get_pairs_duplicated(cards("K♥ A♥ K♥ A♥"), "♣", "7") == cards("A♥ A♥ K♥ K♥")
    assert cr.get_pairs(cards("3♦ 3♦ 2♣ 2♣ A♠ A♠ BJ BJ"), "♣", "7") == cards("BJ 2♣ A♠ 3♦")


@pytest.mark.parametrize("text, tractors", [
    ("A♥ K♥ A♥ K♥", [["A♥", "K♥"]]),
    ("8♥ 8♥ 6♥ 6♥", [["8♥", "6♥"]]),
    ("RJ RJ BJ BJ", [["RJ", "BJ"]]),
    ("BJ BJ 7♣ 7♣", [["BJ", "7♣"]]),
    ("7♣ 7♣ 7♠ 7♠", [["7♣", "7♠"]]),
    ("7♠ 7♠ A♣ A♣", [["7♠", "A♣"]]),
    ("7♠ 7♠ 7♥ 7♥", []),
    ("Q♠ Q♠ J♥ J♥", []),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥", [["A♥", "K♥", "Q♥"]]),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥ 10♥ 10♥", [["A♥", "K♥", "Q♥"], ["J♥", "10♥"]]),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥ 10♥ 10♥ 9♥ 9♥", [["A♥", "K♥", "Q♥"], ["J♥", "10♥", "9♥"]]),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥ 10♥ 10♥ 9♥ 9♥ 8♥ 8♥", [["A♥", "K♥", "Q♥"], ["J♥", "10♥", "9♥"]]),
    ("7♣ 7♣ 7♠ 7♠ 7♥ 7♥ A♣ A♣", [["7♣", "7♠"], ["7♥", "A♣"]]),
    ("7♣ 7♣ 7♥ 7♥ 7♠ 7♠ A♣ A♣", [["7♣", "7♥"], ["7♠", "A♣"]]),
])
def test_tractors(text, tractors):
    pairs, found = pairs_tractors(text)
    assert found == [cards(" ".join(t)) for t in tractors]
    assert all(entry in pairs for tractor in found for entry in tractor)


def test_no_trump_suit_chains_jokers_and_sevens():
    assert pairs_tractors("RJ RJ BJ BJ 7♦ 7♦", "BJ")[1] == [cards("RJ BJ 7♦")]


def test_arguments_are_unchanged():
    given = cards("A♥ K♥ A♥ K♥")
    pairs_tractors_before = list(given)
    cr.get_pairs_tractors(given, "♣", "7")
    assert given == pairs_tractors_before


A, B, C, D = cards("A♥ K♥ Q♥ J♥")


@pytest.mark.parametrize("groups, lengths, expected", [
    ([[A, B, C]], [2], [[[A, B]], [[B, C]]]),
    ([[A, B], [C, D]], [2, 2], [[[A, B], [C, D]], [[C, D], [A, B]]]),
    ([[A, B], [C, D]], [], [[]]),
    ([], [], [[]]),
    ([[A, B]], [3], []),
    ([[A, B], [A, B]], [2], [[[A, B]], [[A, B]]]),
    ([[A, B, C], [D, A]], [2, 1], [[[A, B], [C]], [[A, B], [D]], [[A, B], [A]], [[B, C], [A]],
                                    [[B, C], [D]], [[B, C], [A]], [[D, A], [A]], [[D, A], [B]], [[D, A], [C]]]),
])
def test_split_tractor_by_lengths(groups, lengths, expected):
    assert cr.split_tractor_by_lengths(groups, lengths) == expected
    assert cr.split_tractor_by_lengths(response_tractors=groups, lengths=lengths) == expected


def test_split_takes_any_entries():
    assert cr.split_tractor_by_lengths([["a", "b", "c"]], [2]) == [[["a", "b"]], [["b", "c"]]]


@pytest.mark.parametrize("lead, candidates, expected", [
    ([[A, B, C]], [[A, B], [C, D]], []),
    ([[A, B]], [[B, C, D]], [[B, C]]),
    ([], [[A, B]], []),
    ([[A, B], [C, D]], [[A, B], [C, D]], [[A, B], [C, D]]),
])
def test_find_tractor_follow_response(lead, candidates, expected):
    assert cr.find_tractor_follow_response(lead, candidates) == expected


@pytest.mark.parametrize("call, argument", [
    (lambda: cr.split_tractor_by_lengths(((A, B),), [2]), "response_tractors"),
    (lambda: cr.split_tractor_by_lengths([[A, B]], (2,)), "lengths"),
    (lambda: cr.find_tractor_follow_response(None, []), "lead_tractors"),
    (lambda: cr.find_tractor_follow_response([], "ab"), "candidate_tractors"),
])
def test_tractor_cuts_take_lists_only(call, argument):
    with pytest.raises(TypeError, match=argument):
        call()


def test_negative_lengths_are_refused():
    with pytest.raises(ValueError):
        cr.split_tractor_by_lengths([[A, B]], [-1])
