"""The trick winner: only exact matches count, and only a strictly stronger play takes the trick."""
import pytest

from QuorvCode import cardrules as cr
from cardrules.notation import cards


def winner(*plays, trump_suit="♣"):
    trick = [(seat, cards(text)) for seat, text in enumerate(plays)]
    return cr.get_winner(trick, trump_suit, "7")


@pytest.mark.parametrize("plays, seat", [
    (["A♠"], 0),
    (["A♠", "K♠"], 0),
    (["A♠", "K♠", "2♣"], 2),
    (["A♠", "A♥"], 0),
    (["A♠", "3♣", "3♣"], 1),
    (["A♠", "", "3♣"], 2),
    (["9♥ 9♥", "A♥ K♥"], 0),
    (["4♣ 4♣ 3♣ 3♣ RJ", "6♣ 6♣ 5♣ 5♣ 2♣"], 1),
    (["5♥ 5♥ A♥ Q♥", "6♥ 6♥ 3♥ 2♥"], 1),
    (["A♥ A♥ K♥ Q♥", "9♥ 9♥ 5♥ 5♥"], 0),
    (["3♠", "4♠", "5♠", "6♠"], 3),
    (["A♥ A♥ K♥ K♥", "3♣ 3♣ 2♣ 2♣", "RJ RJ BJ BJ", "5♣ 5♣ 4♣ 4♣"], 2),
])
def test_get_winner(plays, seat):
    assert winner(*plays) == seat


def test_player_ids_pass_through():
    trick = [("north", cards("A♠")), ("east", cards("2♣"))]
    assert cr.get_winner(trick=trick, trump_suit="♣", trump_rank="7") == "east"


def test_no_lead_no_winner():
    with pytest.raises(ValueError):
        cr.get_winner([], "♣", "7")
    with pytest.raises(ValueError):
        cr.get_winner([(0, []), (1, cards("A♠"))], "♣", "7")
    with pytest.raises(ValueError):
        cr.get_winner([(0, cards("A♠"), 1)], "♣", "7")
