"""Follow matching: the tag, the flag or count, and the candidate list in its exact order."""
import logging
import time

import pytest

from QuorvCode import cardrules as cr
from cardrules.notation import cards
from support.threads import Ticker, run_in_threads


def follow(hand, lead, trump_suit="♣"):
    return cr.find_matching_pattern(cards(hand), cards(lead), trump_suit, "7")


@pytest.mark.parametrize("hand, lead, expected", [
    ("K♥ 5♥ 3♣", "A♥", ("enough", True, "K♥ 5♥")),
    ("K♥ K♥ 5♥", "A♥ A♥", ("enough", True, "K♥ K♥")),
    ("K♥ Q♥ 5♥", "A♥ A♥", ("enough", False, "K♥ Q♥ 5♥")),
    ("3♠ 5♥ 2♣ K♦", "A♥ A♥", ("shorter", 1, "3♠ 2♣ K♦ 5♥")),
    ("2♠ 3♣ 4♦", "A♥", (None, True, "3♣ 2♠ 4♦")),
    ("2♠ 3♣ 4♣", "A♥ A♥", (None, False, "2♠ 3♣ 4♣")),
    ("2♠ 3♣", "A♥ A♥ K♥", (None, False, "2♠ 3♣")),
    ("2♠ 3♦", "A♥", (None, False, "2♠ 3♦")),
    ("5♥ 5♥ 3♥", "K♥ Q♥", ("enough", True, "5♥ 5♥ 5♥ 3♥ 5♥ 3♥")),
    ("", "A♥", (None, False, "")),
    ("", "A♣", (None, False, "")),
    ("K♥ 9♣ 2♣ BJ", "3♣", ("enough", True, "9♣ 2♣ BJ")),
    ("9♣ 8♣ 2♠", "3♣ 3♣", ("enough", False, "9♣ 8♣")),
    ("9♣ 9♣ 8♣ 8♣ 2♠", "3♣ 3♣ 2♣ 2♣", ("enough", True, "9♣ 9♣ 8♣ 8♣")),
])
def test_find_matching_pattern(hand, lead, expected):
    tag, second, candidates = expected
    assert follow(hand, lead) == (tag, second, cards(candidates))


def test_short_trump_follow_keeps_back_the_plain_tractor_but_not_the_pair():
    hand = "K♥ 2♠ K♥ 9♣ 5♠ Q♥ 3♦ 5♠ Q♥ 4♦ 6♠"
    assert follow(hand, "3♣ 3♣ 2♣ 2♣") == ("shorter", 1, cards("2♠ 5♠ 3♦ 5♠ 4♦ 6♠ 9♣"))


@pytest.mark.parametrize("hand, candidates", [
    ("5♠ 5♠ 2♥ 3♥ 4♥ 6♥ 8♦", "2♥ 3♥ 4♥ 6♥ 8♦"),    # 7 plain cards: more than 1 + 5, the pair goes
    ("5♠ 5♠ 2♥ 3♥ 4♥ 6♥", "5♠ 5♠ 2♥ 3♥ 4♥ 6♥"),     # 6 is not more than 1 + 5, the pair stays
    ("K♥ K♥ Q♥ Q♥ 2♠", "K♥ K♥ Q♥ Q♥ 2♠"),            # 5 is not more than 1 + 4, the tractor stays
    ("K♥ K♥ Q♥ Q♥ 2♠ 3♠", "2♠ 3♠"),                  # 6 is more than 1 + 4
])
def test_trump_lead_without_trumps_still_filters(hand, candidates):
    assert follow(hand, "2♣") == (None, False, cards(candidates))


def test_the_hand_and_the_lead_are_unchanged_and_the_list_is_new():
    hand = cards("2♠ 3♦")
    lead = cards("A♥")
    _, _, candidates = cr.find_matching_pattern(hand, lead, "♣", "7")
    assert candidates == hand and candidates is not hand
    assert hand == cards("2♠ 3♦") and lead == cards("A♥")


def test_one_tuple_object_per_distinct_card():
    _, _, candidates = follow("5♥ 5♥ 3♥", "K♥ Q♥")
    assert candidates[0] is candidates[1] is candidates[2]


def test_an_empty_lead_fails():
    with pytest.raises(ValueError):
        cr.find_matching_pattern(cards("A♥"), [], "♣", "7")


def test_one_debug_line(caplog):
    with caplog.at_level(logging.DEBUG, logger="quorvan"):
        follow("K♥ 5♥", "A♥ A♥")
        follow("K♥", "7♠")
    assert [r.getMessage() for r in caplog.records if r.name == "quorvan"] == [
        "Lead cards: [('A', '♥'), ('A', '♥')], Pattern: pairs, lead suit: ♥",
        "Lead cards: [('7', '♠')], Pattern: single, lead suit: TRUMP",
    ]


def test_other_threads_run_while_the_choices_are_enumerated():
    # 24 trumps against a 12-card trump flush of singles and a tractor: 2704156 choices.
    hand = cards("RJ RJ BJ BJ 7♣ 7♣ 7♠ 7♥ 7♦ A♣ K♣ Q♣ J♣ J♣ 10♣ 10♣ 9♣ 9♣ 8♣ 8♣ 6♣ 6♣ 5♣ 5♣")
    lead = cards("7♠ 7♥ 7♦ A♣ K♣ Q♣ 4♣ 4♣ 3♣ 3♣ 2♣ 2♣")
    with Ticker() as ticker:
        time.sleep(0.01)
        before = ticker.ticks
        result = cr.find_matching_pattern(hand, lead, "♣", "7")
        during = ticker.ticks - before
    assert result[:2] == ("enough", True)
    assert during > 0


def test_calls_on_several_threads_at_once_agree():
    hand = cards("RJ BJ 7♣ 7♠ 7♥ 7♦ A♣ K♣ Q♣ J♣ J♣ 10♣ 10♣ 9♣ 9♣ 8♣")
    lead = cards("2♣ 2♣ 3♣ 3♣ 4♣ 5♣")
    expected = cr.find_matching_pattern(hand, lead, "♣", "7")
    results = run_in_threads(lambda _: cr.find_matching_pattern(hand, lead, "♣", "7"), 8)
    assert results == [expected] * 8


def reference_combinations(pool, lead, trump_suit, trump_rank):
    """The enumeration as the rule states it, one exact-match test per choice of positions."""
    from itertools import combinations
    pattern = cr.detect_pattern(lead, trump_suit, trump_rank)
    joined = []
    for choice in combinations(pool, len(lead)):
        if cr.is_exact_pattern_match(pattern, lead, list(choice), trump_suit, trump_rank):
            joined.extend(choice)
    return joined


def test_candidates_equal_the_stated_enumeration_on_random_deals():
    import random
    source = random.Random(20261215)
    deck = cr.create_deck()
    seen = set()
    for _ in range(400):
        trump_suit = source.choice(cr.SUITS + ["BJ"])
        dealt = source.sample(deck, 24)
        hand, others = dealt[: source.randint(4, 14)], dealt[14:]
        pool = cr.get_cards_of_suit(others, source.choice(["TRUMP"] + cr.SUITS), trump_suit, "7")
        if not pool:
            continue
        lead = pool[: source.randint(1, min(5, len(pool)))]
        tag, matched, candidates = cr.find_matching_pattern(hand, lead, trump_suit, "7")
        lead_suit = cr.get_card_suit(lead[0], trump_suit, "7")
        same = [c for c in hand if cr.get_card_suit(c, trump_suit, "7") == lead_suit]
        trumps = [c for c in hand if cr.is_trump(c, trump_suit, "7")]
        non_trumps = [c for c in hand if not cr.is_trump(c, trump_suit, "7")]
        if tag == "enough":
            expected = reference_combinations(same, lead, trump_suit, "7")
            assert (matched, candidates) == ((True, expected) if expected else (False, same))
        elif tag is None and lead_suit != "TRUMP":
            expected = reference_combinations(trumps, lead, trump_suit, "7") if len(trumps) >= len(lead) else []
            assert (matched, candidates) == ((True, expected + non_trumps) if expected else (False, hand))
        seen.add((tag, matched))
    assert {("enough", True), ("enough", False), (None, True), (None, False)} <= seen


@pytest.mark.parametrize("lead", [
    "9♣ 9♣", "9♣ 9♣ 8♣ 8♣", "K♣ K♣ Q♣ Q♣ J♣ J♣",           # a pair, tractors of two and three
    "9♣ 9♣ 9♣", "9♣ 9♣ 9♣ 8♣ 8♣ 8♣",                        # more copies than two decks hold
    "BJ BJ", "RJ RJ BJ BJ", "7♥ 7♥ 7♠ 7♠",                    # trump pairs; two trump sevens
])
def test_pair_and_tractor_leads_find_the_stated_combinations(lead):
    import random
    source = random.Random(lead)
    lead = cards(lead)
    # Hands of few ranks with up to three copies, so pairs, runs and near-runs are common.
    kinds = cards("A♣ K♣ Q♣ J♣ 10♣ 9♣ 8♣ 6♣ 7♣ 7♠ 7♥ 2♥ 3♥ A♥ BJ RJ")
    for _ in range(150):
        hand = [card for card in source.sample(kinds, source.randint(3, 9)) for _ in range(source.randint(1, 3))]
        source.shuffle(hand)
        tag, matched, candidates = cr.find_matching_pattern(hand, lead, "♥", "7")
        if tag != "enough":
            continue
        lead_suit = cr.get_card_suit(lead[0], "♥", "7")
        same = [c for c in hand if cr.get_card_suit(c, "♥", "7") == lead_suit]
        expected = reference_combinations(same, lead, "♥", "7")
        assert (matched, candidates) == ((True, expected) if expected else (False, same)), hand
