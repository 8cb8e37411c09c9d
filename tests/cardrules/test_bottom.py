"""Bottom pickup and the bots' discard."""
from functools import partial

import pytest

from QuorvCode import cardrules as cr
from cardrules.notation import cards


def display(hand, trump_suit, trump_rank="7"):
    return sorted(hand, key=partial(cr.card_sort_key, trump_suit=trump_suit, trump_rank=trump_rank))


def test_pickup_bottom():
    deck = cr.create_deck()
    hand, bottom = deck[40:65], deck[::13][:8]
    hand_before, bottom_before = list(hand), list(bottom)
    new_hand, rest = cr.pickup_bottom(hand, bottom, "♥", "7")
    assert len(new_hand) == 33 and new_hand == display(hand + bottom, "♥")
    assert rest == []
    assert hand == hand_before and bottom == bottom_before
    assert cr.pickup_bottom(current_hand=[], bottom_cards=cards("BJ"))[0] == cards("BJ")


# Ten protected cards, then 23 candidates (trump ♣).
PROTECTED = cards("2♦ 3♦ 4♦ 5♠ 6♠ 8♠ 2♠ 3♥ 4♥ 6♥")
CANDIDATES = cards("3♠ A♠ 3♥ Q♣ 9♥ 9♥ A♦ A♦ K♦ K♦ 2♣ J♥ 8♦ 8♥ 10♥ 10♥ 5♦ 4♠ BJ 6♦ Q♦ J♦ 9♦")


def test_ordinary_discard_keeps_the_first_ten_and_drops_the_lowest_scores():
    hand = PROTECTED + CANDIDATES
    saved, discarded = cr.discard_bottom(hand, "♣", "7")
    # 3♠ and 3♥ both score 2 and keep their hand order; then 4♠ 3, 5♦ 4, 6♦ 5, 8♦ 6, 8♥ 6, 9♦ 7.
    assert discarded == cards("3♠ 3♥ 4♠ 5♦ 6♦ 8♦ 8♥ 9♦")
    assert all(card in saved for card in PROTECTED)
    assert len(saved) == 25 and saved == display(saved, "♣")
    assert sorted(saved + discarded) == sorted(hand)


def test_a_plain_ace_stays_while_a_trump_suit_queen_goes():
    filler = cards("RJ RJ BJ BJ 7♣ 7♣ 7♠ 7♠ 7♥ 7♥")
    candidates = cards("A♠ Q♣ 2♦ 3♦ 4♦ 5♦ 6♦ 8♦ K♠ A♥ A♣")
    saved, discarded = cr.discard_bottom(filler + candidates, "♣", "7")
    # Q♣ scores 110, K♠ 11 + 150, the aces 12 + 150.
    assert discarded == cards("2♦ 3♦ 4♦ 5♦ 6♦ 8♦ Q♣ K♠")
    assert ("A", "♥") in saved and ("A", "♠") in saved


def test_discard_order_by_scores():
    # 2♦ 1, Q♣ 110, 5♥ in a pair 114, BJ 115, A♠ 162, K♦ in a tractor 211, A♦ 212, A♣ 262.
    filler = cards("RJ RJ BJ 7♣ 7♣ 7♠ 7♠ 7♥ 7♥ 7♦")
    candidates = cards("A♣ K♦ A♠ BJ 5♥ Q♣ 2♦ A♦ K♦ 5♥ A♦")
    saved, discarded = cr.discard_bottom(filler + candidates, "♣", "7")
    assert discarded == cards("2♦ Q♣ 5♥ 5♥ BJ A♠ K♦ K♦")
    assert saved[-3:] == cards("A♣ A♦ A♦")


def test_a_twin_among_the_first_ten_is_no_pair():
    filler = cards("9♥ 2♦ 2♦ 3♦ 3♦ 4♦ 4♦ 5♦ 5♦ 6♦")
    _, discarded = cr.discard_bottom(filler + cards("9♥ Q♣ K♠ K♠ A♥ A♥ J♦ J♦ Q♦ Q♦"), "♣", "7")
    assert discarded[0] == ("9", "♥")


def test_short_hand_discards_what_it_has():
    saved, discarded = cr.discard_bottom(cards("2♠ 3♠ 4♠ 5♠ 6♠ 8♠ 9♠ 10♠ J♠ Q♠ K♠ A♠"), "♣", "7")
    assert discarded == cards("K♠ A♠") and len(saved) == 10


def baguo_hand(called_suit_cards, other_text):
    hand = cards("7♥ 7♥") + cards(called_suit_cards) + cards(other_text)
    assert len(hand) == 33
    return cr.pickup_bottom(hand, [], "♥", "7")[0]


OTHERS_22 = "RJ BJ 7♠ 7♦ A♠ K♠ Q♠ J♠ 2♠ 3♠ A♣ K♣ 4♣ 5♣ 6♣ 8♣ A♦ 9♦ 8♦ 3♦ 2♦ 10♦"


def test_baguo_with_many_called_suit_cards_discards_the_strongest_pairs():
    hand = baguo_hand("A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥ 9♥", OTHERS_22)
    saved, discarded = cr.discard_bottom(hand, "♥", "7", True, "♥")
    assert discarded == cards("A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ 7♥")
    assert len(saved) == 25
    assert [c for c in saved if c[1] == "♥"] == cards("7♥ J♥ 9♥")
    assert saved == display(saved, "♥")


def test_baguo_with_few_called_suit_cards_adds_the_lowest_other_candidates():
    hand = baguo_hand("A♥ K♥ 9♥ 4♥ 2♥", OTHERS_22 + " 4♠ 5♠ 6♠ 8♠")
    saved, discarded = cr.discard_bottom(hand, "♥", "7", is_baguo=True, called_suit="♥")
    assert discarded == cards("A♥ K♥ 9♥ 4♥ 2♥ 2♠ 2♦ 7♥")
    assert len(saved) == 25


@pytest.mark.parametrize("hand", [[], cards("A♥ K♥")])
def test_baguo_without_called_suit_fails(hand):
    given = list(hand)
    with pytest.raises(ValueError, match="^called_suit must be provided when is_baguo is True$"):
        cr.discard_bottom(hand, "♥", "7", True)
    assert hand == given


def test_called_suit_is_ignored_without_baguo():
    hand = PROTECTED + CANDIDATES
    assert cr.discard_bottom(hand, "♣", "7", False, "♥") == cr.discard_bottom(hand, "♣", "7")
