"""Whole seeded headless rounds: every play is one the hand can make and the rules allow."""
import logging
import random
from collections import Counter

import pytest

from QuorvCode import cardrules

SEEDS = range(200)


class CheckedBot(cardrules.RuleBasedBot):
    """A bot whose every decision is checked; the round records the complete tricks."""

    violations = []
    tricks = []

    def play(self, trick):
        hand_before = list(self.hand)
        chosen = super().play(trick)
        if self.hand != hand_before:
            self.violations.append(("hand changed", self.player_id))
        held = Counter(hand_before)
        if any(count > held[card] for card, count in Counter(chosen).items()):
            self.violations.append(("card not held", chosen, hand_before))
        if trick:
            self.check_follow(trick[0][1], list(chosen), hand_before)
            if len(trick) == 3:
                self.tricks.append(list(trick) + [(self.player_id, list(chosen))])
        elif not chosen:
            self.violations.append(("empty lead", hand_before))
        return chosen

    def check_follow(self, lead, chosen, hand):
        suit, rank = self.trump_suit, self.trump_rank
        if len(hand) >= len(lead) and len(chosen) != len(lead):
            self.violations.append(("wrong count", lead, chosen, hand))
            return
        lead_suit = cardrules.get_card_suit(lead[0], suit, rank)
        own = [c for c in hand if cardrules.get_card_suit(c, suit, rank) == lead_suit]
        played_own = [c for c in chosen if cardrules.get_card_suit(c, suit, rank) == lead_suit]
        if len(own) >= len(lead) and len(played_own) != len(chosen):
            self.violations.append(("left the lead suit", lead, chosen, hand))
        if len(own) < len(lead) and Counter(played_own) != Counter(own):
            self.violations.append(("kept lead-suit cards back", lead, chosen, hand))
        pattern = cardrules.detect_pattern(lead, suit, rank)
        if pattern.startswith("flush"):
            return
        tag, matched, candidate = cardrules.find_matching_pattern(hand, lead, suit, rank)
        if tag == "enough" and matched and cardrules.detect_pattern(chosen, suit, rank) != pattern:
            self.violations.append(("pattern not followed", lead, chosen, hand))
        if tag == "enough" and not matched and pattern in ("pairs", "tractor"):
            available = len(cardrules.get_pairs_duplicated(candidate, suit, rank))
            played = len(cardrules.get_pairs_duplicated(chosen, suit, rank))
            if played < min(available, len(lead)):
                self.violations.append(("pairs not followed", lead, chosen, hand))


@pytest.fixture
def checked_rounds(monkeypatch):
    CheckedBot.violations = []
    CheckedBot.tricks = []
    discards = []
    real_discard = cardrules.discard_bottom

    def recording_discard(*args, **kwargs):
        result = real_discard(*args, **kwargs)
        discards.append(result[1])
        return result

    monkeypatch.setattr(cardrules, "RuleBasedBot", CheckedBot)
    monkeypatch.setattr(cardrules, "discard_bottom", recording_discard)
    return discards


def test_seeded_rounds_keep_the_rules(checked_rounds, caplog):
    for seed in SEEDS:
        CheckedBot.tricks = []
        discards_before = len(checked_rounds)
        random.seed(seed)
        caplog.clear()
        with caplog.at_level(logging.ERROR, logger="quorvan"):
            cardrules.play_game(1)
        assert CheckedBot.violations == [], f"seed {seed}"
        # Each follow's pool holds a legal play, so none ends in the fallback.
        assert [r.getMessage() for r in caplog.records] == [], f"seed {seed}"
        discards = checked_rounds[discards_before]
        table_points = sum(cardrules.calculate_score(trick) for trick in CheckedBot.tricks)
        assert table_points + cardrules.calculate_score([(0, discards)]) == 200, f"seed {seed}"
