"""Trick points and the round total."""
import pytest

from QuorvCode import cardrules as cr
from cardrules.notation import cards


def test_calculate_score():
    trick = [(0, cards("5♠")), (1, cards("K♠")), (2, cards("10♦")), (3, cards("A♠"))]
    assert cr.calculate_score(trick) == 25
    assert cr.calculate_score([(0, cards("BJ RJ A♠ 7♥"))]) == 0
    assert cr.calculate_score([]) == 0 and cr.calculate_score([(0, [])]) == 0
    assert cr.calculate_score([("bottom", cards("5♠ 5♠ K♥ 10♣ 2♦ 3♦ A♥ BJ"))]) == 30
    assert cr.calculate_score([[1, [["K", "♠"]]]]) == 10


def test_calculate_score_refuses_entries_that_are_no_pairs():
    with pytest.raises(ValueError):
        cr.calculate_score([(0, cards("5♠"), "extra")])
    with pytest.raises(ValueError):
        cr.calculate_score([(0, [5])])


@pytest.mark.parametrize("table, bottom, length, total", [(60, 0, 4, 60), (60, 15, 1, 90), (60, 15, 2, 120),
                                                          (0, 10, 0, 10), (0, 25, 2, 100)])
def test_calculate_total_score(table, bottom, length, total):
    assert cr.calculate_total_score(table, bottom, length) == total
    assert cr.calculate_total_score(table_score=table, bottom_score=bottom, last_trick_length=length) == total


def test_calculate_total_score_is_exact_for_long_last_tricks():
    assert cr.calculate_total_score(1, 5, 70) == 1 + 5 * 2 ** 70
