"""The flush lead check against the other hands (trump ♣, rank 7)."""
import logging

import pytest

from QuorvCode import cardrules as cr
from cardrules.notation import cards


def check(lead_text, others, leader=0):
    lead = cards(lead_text)
    hands = [cards(h) for h in others]
    hands.insert(leader, cards("2♦"))
    return cr.is_valid_flush_lead(cr.detect_pattern(lead, "♣", "7"), lead, leader, hands, "♣", "7")


@pytest.mark.parametrize("lead, others, cards_back, status", [
    ("A♥ K♥ 3♥", ["5♥", "", ""], "3♥", "fail_single"),
    ("A♥ K♥ 3♥", ["2♥", "2♥ 2♠", ""], "A♥ K♥ 3♥", "success"),
    ("A♥ K♥ 3♥", ["3♥", "", "9♠"], "A♥ K♥ 3♥", "success"),
    ("A♥ A♥ 9♥ 9♥", ["10♥ 10♥", "", ""], "9♥ 9♥", "fail_pair"),
    ("A♥ A♥ 9♥ 9♥", ["10♥ J♥", "", ""], "A♥ A♥ 9♥ 9♥", "success"),
    ("A♥ A♥ K♥ K♥ 3♥", ["5♥", "Q♥ Q♥ J♥ J♥", ""], "3♥", "fail_single"),
    ("5♥ 5♥ 4♥ 4♥ A♥", ["2♥", "9♥ 9♥ 8♥ 8♥", ""], "5♥ 4♥ 5♥ 4♥", "fail_tractor"),
    ("4♥ 4♥ 3♥ 3♥ 2♥ 2♥ A♥", ["", "6♥ 6♥ 5♥ 5♥", ""], "4♥ 3♥ 2♥ 4♥ 3♥ 2♥", "fail_tractor"),
    ("A♥ A♥ K♥ K♥ 5♥ 5♥ 4♥ 4♥", ["", "9♥ 9♥ 8♥ 8♥", ""], "5♥ 4♥ 5♥ 4♥", "fail_tractor"),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ 5♥ 5♥ 4♥ 4♥", ["", "J♥ J♥ 10♥ 10♥", ""], "5♥ 4♥ 5♥ 4♥", "fail_tractor"),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ J♥ J♥ 10♥ 10♥", ["", "9♥ 9♥ 8♥ 8♥", "J♥ J♥"], "", "success"),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ 3♥ 3♥", ["", "J♥ J♥ 10♥ 10♥", ""], "3♥ 3♥", "fail_pair"),
    ("A♥ A♥ K♥ K♥ Q♥ Q♥ 4♥ 4♥", ["5♥ 5♥", "", ""], "4♥ 4♥", "fail_pair"),
])
def test_is_valid_flush_lead(lead, others, cards_back, status):
    result_cards, result_status = check(lead, others)
    assert result_status == status
    if status == "success":
        assert result_cards == cards(lead)
    else:
        assert result_cards == cards(cards_back)


def test_success_returns_the_given_list():
    lead = cards("A♥ K♥")
    hands = [lead, [], [], []]
    result, status = cr.is_valid_flush_lead("flush_singles_only", lead, 0, hands, "♣", "7")
    assert status == "success" and result is lead


def test_the_leader_is_skipped_unless_its_seat_is_none_of_the_four():
    lead = cards("A♥ K♥ 3♥")
    hands = [cards("5♥"), [], [], []]
    assert cr.is_valid_flush_lead("flush_singles_only", lead, 0, hands, "♣", "7")[1] == "success"
    assert cr.is_valid_flush_lead("flush_singles_only", lead, 7, hands, "♣", "7")[1] == "fail_single"
    by_seat = {0: [], 1: cards("5♥"), 2: [], 3: []}
    assert cr.is_valid_flush_lead("flush_singles_only", lead, 0, by_seat, "♣", "7")[1] == "fail_single"


def test_a_pattern_naming_no_unit_succeeds_at_once():
    lead = cards("A♥ A♥")
    assert cr.is_valid_flush_lead("pairs", lead, 0, [[], cards("K♥ K♥ Q♥ Q♥"), [], []], "♣", "7")[1] == "success"


def test_errors():
    with pytest.raises(ValueError):
        cr.is_valid_flush_lead("flush_singles_only", [], 0, [[], [], [], []], "♣", "7")
    with pytest.raises(ValueError):
        cr.is_valid_flush_lead("flush_pairs_only", cards("A♥ K♥"), 0, [[], [], [], []], "♣", "7")


def test_debug_line_lists_only_players_holding_the_suit(caplog):
    lead = cards("A♥ K♥ 3♥")
    hands = [lead, cards("2♥ 9♠ 2♥"), cards("9♠"), cards("7♥ Q♥")]
    with caplog.at_level(logging.DEBUG, logger="quorvan"):
        cr.is_valid_flush_lead("flush_singles_only", lead, 0, hands, "♣", "7")
    assert [r.getMessage() for r in caplog.records if r.name == "quorvan"] == [
        "Other players' cards of the same suit: [[('2', '♥'), ('2', '♥')], [('Q', '♥')]]"]
