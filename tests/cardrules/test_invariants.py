"""Pattern naming, the trick winner and follow matching on seeded random deals, checked
against rules simple enough to state without the functions themselves."""
import copy
import random
from collections import Counter

import pytest

from QuorvCode import cardrules as cr

SEEDS = [3, 1021, 20261215]
PATTERNS = {"invalid", "single", "junk", "pairs", "tractor", "flush_singles_only", "flush_pairs_only",
            "flush_tractors_only", "flush_pairs_tractors", "flush_singles_pairs", "flush_singles_tractors",
            "flush_singles_pairs_tractors"}


class Deal:
    """Four hands of 25 cards under random trump settings, and plays drawn from them."""

    def __init__(self, source):
        self.source = source
        self.trump_suit = source.choice(cr.SUITS + list(cr.JOKERS))
        self.trump_rank = source.choice(cr.RANKS)
        deck = cr.create_deck()
        source.shuffle(deck)
        self.hands = [deck[seat * 25:(seat + 1) * 25] for seat in range(4)]

    def suit(self, card):
        return cr.get_card_suit(card, self.trump_suit, self.trump_rank)

    def of_suit(self, cards, suit):
        return [c for c in cards if self.suit(c) == suit]

    def play(self, hand):
        """A single, a pair, a tractor, a flush of one effective suit or any cards of the hand."""
        pick = self.source
        pairs, tractors = cr.get_pairs_tractors(hand, self.trump_suit, self.trump_rank)
        kind = pick.choice(["single", "pair", "tractor", "flush", "any"])
        if kind == "pair" and pairs:
            return [pick.choice(pairs)] * 2
        if kind == "tractor" and tractors:
            return [card for card in pick.choice(tractors) for _ in range(2)]
        if kind == "flush":
            # Some of one suit's pairs, both copies, and some of its other cards.
            same = self.of_suit(hand, self.suit(pick.choice(hand)))
            doubled = [c for c in pairs if c in same]
            chosen = pick.sample(doubled, pick.randint(0, min(6, len(doubled))))
            others = list(dict.fromkeys(c for c in same if c not in chosen))
            play = [c for c in chosen for _ in range(2)] + pick.sample(others, pick.randint(0, min(3, len(others))))
            return play or same[:1]
        if kind == "any":
            return pick.sample(hand, pick.randint(1, 6))
        return [pick.choice(hand)]


def deals(seed, count):
    source = random.Random(seed)
    return [Deal(source) for _ in range(count)]


def is_subsequence(part, whole):
    rest = iter(whole)
    return all(any(card == other for other in rest) for card in part)


@pytest.mark.parametrize("seed", SEEDS)
def test_pattern_names_agree_with_the_cards_counts_and_suits(seed):
    both_decks = cr.create_deck()
    for deal in deals(seed, 60):
        rules = (deal.trump_suit, deal.trump_rank)
        for hand in deal.hands + [both_decks]:
            for card in hand:
                assert cr.detect_pattern([card], *rules) == "single"
                assert cr.detect_pattern([card, card], *rules) == "pairs"
            for tractor in cr.get_pairs_tractors(hand, *rules)[1]:
                assert cr.detect_pattern([c for c in tractor for _ in range(2)], *rules) == "tractor"
            for _ in range(10):
                play = deal.play(hand)
                kept = copy.deepcopy(play)
                name = cr.detect_pattern(play, *rules)
                assert play == kept
                counts = Counter(play)
                assert name in PATTERNS
                if len(play) == 1:
                    assert name == "single"
                    continue
                assert (name == "junk") == (len({deal.suit(c) for c in play}) > 1)
                if name == "junk":
                    continue
                has_single = 1 in counts.values()
                assert ("singles" in name) == has_single, (play, name)
                assert (name == "flush_singles_only") == (max(counts.values()) == 1), (play, name)
                # One suit: some tractor exactly when two of its pairs are one value apart.
                values = {cr.card_value(c, *rules) for c, count in counts.items() if count == 2}
                assert ("tractor" in name) == any(v - 1 in values for v in values), (play, name)
                if name == "pairs":
                    assert len(counts) == 1
                if name == "tractor":
                    assert len(play) in (4, 6) and set(counts.values()) == {2}


def same_pair_or_single(lead, response, deal):
    """Whether a response answers a single or a pair lead with its structure, in its suit or in trumps."""
    lead_suit = deal.suit(lead[0])
    suits = {deal.suit(c) for c in response}
    return (len(response) == len(lead) and len(set(response)) == 1 and len(suits) == 1
            and suits <= {lead_suit, "TRUMP"})


@pytest.mark.parametrize("seed", SEEDS)
def test_the_winner_is_a_seat_of_the_trick_and_only_a_stronger_play_takes_it(seed):
    for deal in deals(seed, 150):
        rules = (deal.trump_suit, deal.trump_rank)
        source = deal.source
        seats = source.sample(range(4), 4)
        lead = deal.play(deal.hands[seats[0]])
        trick = [(seats[0], lead)]
        for seat in seats[1:]:
            hand = deal.hands[seat]
            _, _, candidates = cr.find_matching_pattern(hand, lead, *rules)
            follow = candidates[:len(lead)] if source.random() < 0.7 else source.sample(hand, len(lead))
            trick.append((seat, follow))
        kept = copy.deepcopy(trick)

        assert cr.get_winner(trick[:1], *rules) == seats[0]
        winner = seats[0]
        for size in range(2, 5):
            previous, winner = winner, cr.get_winner(trick[:size], *rules)
            assert winner in (previous, trick[size - 1][0])
        assert trick == kept

        # No play can take the trick from the winner unless it is stronger: a copy of the winning
        # play, an empty play, a play of another size, cards of a plain suit the lead is not in.
        lead_suit = deal.suit(lead[0])
        off_suit = [c for c in cr.create_deck(1)
                    if deal.suit(c) not in (lead_suit, "TRUMP")][:len(lead)]
        winning_play = dict(trick)[winner]
        for weaker in [list(winning_play), [], lead + lead[:1], off_suit]:
            assert cr.get_winner(trick + [(4, weaker)], *rules) == winner, weaker

        # Only a play of exactly the lead's structure can win, and after a plain lead any such
        # play in trumps beats every play in the lead's suit.
        pattern = cr.detect_pattern(lead, *rules)
        accepted = [(seat, cards) for seat, cards in trick[1:]
                    if cards and cr.is_exact_pattern_match(pattern, lead, cards, *rules)]
        assert winner == seats[0] or winner in dict(accepted)
        if lead_suit != "TRUMP" and any(deal.suit(cards[0]) == "TRUMP" for _, cards in accepted):
            assert deal.suit(dict(trick)[winner][0]) == "TRUMP", trick

        # A single or a pair lead: the first of the strongest plays that answer it in kind wins.
        if len(set(lead)) == 1:
            answers = [(seat, cards) for seat, cards in trick
                       if seat == seats[0] or same_pair_or_single(lead, cards, deal)]
            top = max(cr.card_value(cards[0], *rules) for _, cards in answers)
            first_best = next(seat for seat, cards in answers if cr.card_value(cards[0], *rules) == top)
            assert winner == first_best, trick


@pytest.mark.parametrize("seed", SEEDS)
def test_follow_candidates_are_drawn_from_the_hand(seed):
    for deal in deals(seed, 120):
        rules = (deal.trump_suit, deal.trump_rank)
        source = deal.source
        lead = deal.play(deal.hands[0])
        hand = deal.hands[1][:source.randint(0, 25)]
        kept_hand, kept_lead = list(hand), list(lead)
        tag, second, candidates = cr.find_matching_pattern(hand, lead, *rules)
        assert hand == kept_hand and lead == kept_lead

        lead_suit = deal.suit(lead[0])
        same = deal.of_suit(hand, lead_suit)
        trumps = deal.of_suit(hand, "TRUMP")
        plain = [c for c in hand if c not in trumps]
        required = len(lead)
        expected_tag = "enough" if len(same) >= required else "shorter" if same else None
        assert tag == expected_tag
        if tag == "shorter":
            assert second == len(same)
        else:
            assert isinstance(second, bool)

        if second is True:
            # Matching choices of the lead's size, each one a choice of the hand's cards in hand
            # order, all of the lead's suit (or all trumps when the follower has none of it).
            pool = same if tag == "enough" else trumps
            joined = candidates if tag == "enough" else candidates[:len(candidates) - len(plain)]
            assert joined and len(joined) % required == 0
            for start in range(0, len(joined), required):
                assert is_subsequence(joined[start:start + required], pool)
            if tag is None:
                assert candidates[len(joined):] == plain
        elif lead_suit != "TRUMP" and tag == "shorter":
            # Every card of the hand, the cards of the lead's suit last.
            assert Counter(candidates) == Counter(hand)
            assert candidates[len(candidates) - len(same):] == same
        elif lead_suit == "TRUMP" and tag != "enough":
            # The trumps last; before them the plain cards, less some whole pairs when there are
            # enough other cards to fill the follow.
            assert candidates[len(candidates) - len(trumps):] == trumps
            kept_plain = candidates[:len(candidates) - len(trumps)]
            assert is_subsequence(kept_plain, plain)
            left_out = Counter(plain) - Counter(kept_plain)
            assert all(count == 2 for count in left_out.values())
            if len(plain) <= required - len(trumps) + 4:
                assert not left_out
        elif tag == "enough":
            assert candidates == same
        else:
            assert candidates == hand
