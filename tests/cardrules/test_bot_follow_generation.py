"""Legal follow generation: pool completion, the exhaustive/bounded switch, dedupe, legality, fallback."""
import logging
import random
from collections import Counter
from itertools import combinations
from math import comb

import pytest

from QuorvCode import cardrules
from cardrules.bot_cards import cards, context, make_bot

# Twenty-one distinct plain cards (trump hearts): enough for the switch examples.
DISTINCT = cards("2♠ 3♠ 4♠ 5♠ 6♠ 8♠ 9♠ 10♠ J♠ Q♠ K♠ A♠ 2♣ 3♣ 4♣ 5♣ 6♣ 8♣ 9♣ 10♣ J♣ Q♣ K♣ A♣")


def generate(bot, pool, **fields):
    return bot._generate_legal_follow_plays(candidate_pool=pool, context=context(**fields))


def multiset(play):
    return sorted(play)


class TestSwitch:
    @pytest.mark.parametrize("n, required", [(21, 5), (17, 8)])
    def test_small_counts_are_exhaustive(self, n, required):
        pool = DISTINCT[:n]
        bot = make_bot(pool)
        plays = generate(bot, pool, matched_suit=None, matched_pattern=False, required_count=required)
        assert len(plays) == comb(n, required) <= 25000
        assert plays[0] == pool[:required] and plays[1] == pool[:required - 1] + [pool[required]]

    @pytest.mark.parametrize("n, required", [(22, 5), (19, 6)])
    def test_large_counts_are_bounded(self, n, required):
        pool = DISTINCT[:n]
        bot = make_bot(pool)
        plays = generate(bot, pool, matched_suit=None, matched_pattern=False, required_count=required)
        assert comb(n, required) > 25000
        assert 0 < len(plays) <= 14 + (n - required + 1)

    def test_the_limit_itself_is_still_exhaustive(self):
        pool = DISTINCT[:21]
        bot = make_bot(pool)
        ctx = context(matched_suit=None, matched_pattern=False, required_count=5)
        at_limit = bot._generate_legal_follow_plays(candidate_pool=pool, context=ctx, max_combinations=20349)
        below = bot._generate_legal_follow_plays(candidate_pool=pool, context=ctx, max_combinations=20348)
        assert len(at_limit) == 20349 and len(below) < 40

    def test_arguments_are_keyword_only(self):
        bot = make_bot("3♦")
        with pytest.raises(TypeError):
            bot._generate_legal_follow_plays(cards("3♦"), context())

    def test_bounded_subsets(self):
        pool = cards("K♠ 2♠ 5♥ 10♠ 3♠ 3♠ RJ")
        bot = make_bot(pool, trump_suit="♥")
        subsets = bot._bounded_candidate_subsets(pool, 2)
        ascending = cards("2♠ 3♠ 3♠ 10♠ K♠ 5♥ RJ")
        assert subsets[:2] == [ascending[:2], ascending[-2:]]
        assert subsets[2:4] == [cards("RJ 5♥"), cards("3♠ 2♠")]                        # descending
        assert subsets[4:6] == [cards("2♠ 3♠"), cards("10♠ K♠")]                       # points last
        assert subsets[6:8] == [cards("10♠ K♠"), cards("5♥ RJ")]                       # points first
        assert subsets[8:10] == [cards("2♠ 3♠"), cards("5♥ RJ")]                       # trumps last
        assert subsets[10:12] == [cards("5♥ RJ"), cards("10♠ K♠")]                     # trumps first
        assert subsets[12:14] == [cards("3♠ 3♠"), cards("5♥ RJ")]                      # pairs first
        assert subsets[14:] == [ascending[s:s + 2] for s in range(len(ascending) - 1)]

    def test_bounded_eight_of_thirty_three(self):
        pool = DISTINCT + cards("2♦ 3♦ 4♦ 5♦ 6♦ 8♦ 9♦ 10♦ J♦")
        assert len(pool) == 33
        assert len(make_bot(pool)._bounded_candidate_subsets(pool, 8)) == 40


class TestPoolAndDedupe:
    def test_short_candidate_is_completed_from_the_hand(self):
        bot = make_bot("Q♦ 3♠ 9♣ K♠")
        plays = generate(bot, cards("3♠"), matched_suit=None, matched_pattern=False, required_count=2)
        assert plays == [cards("3♠ Q♦"), cards("3♠ 9♣"), cards("3♠ K♠"), cards("Q♦ 9♣"), cards("Q♦ K♠"),
                         cards("9♣ K♠")]

    def test_copies_are_tested_once_and_only_as_often_as_held(self):
        bot = make_bot("5♥ 5♥ 3♥")
        plays = generate(bot, cards("5♥ 5♥ 5♥ 3♥ 5♥ 3♥"), matched_suit=None, matched_pattern=False,
                         required_count=2)
        assert plays == [cards("5♥ 5♥"), cards("5♥ 3♥")]

    def test_a_card_the_hand_lacks_is_illegal(self):
        bot = make_bot("5♥ 3♥")
        ctx = context(matched_suit=None, matched_pattern=False, required_count=2)
        assert not bot._is_generated_follow_play_legal(cards("5♥ 5♥"), ctx, cards("5♥ 3♥"))
        assert not bot._is_generated_follow_play_legal(cards("5♥ 9♥"), ctx, cards("5♥ 3♥"))
        assert not bot._is_generated_follow_play_legal(cards("5♥"), ctx, cards("5♥ 3♥"))
        assert bot._is_generated_follow_play_legal(cards("3♥ 5♥"), ctx, cards("5♥ 3♥"))

    def test_multiset_key_and_pool_completion(self):
        bot = make_bot("A♠ K♠ A♠ 3♦")
        assert bot._multiset_play_key(cards("K♠ A♠ A♠")) == bot._multiset_play_key(cards("A♠ K♠ A♠"))
        assert bot._multiset_play_key(cards("A♠ A♠")) != bot._multiset_play_key(cards("A♠"))
        assert bot._cards_not_already_in(cards("A♠ 2♣")) == cards("K♠ A♠ 3♦")
        assert bot.hand == cards("A♠ K♠ A♠ 3♦")


class TestLegality:
    def test_enough_single_lead_wants_the_lead_suit(self):
        bot = make_bot("4♠ 9♠ 7♠ A♥ 3♦", trump_suit="♥")
        plays = generate(bot, bot.hand, lead_suit="♠", required_count=1, matched_pattern=False)
        assert plays == [cards("4♠"), cards("9♠")]

    def test_enough_pairs_lead_without_pairs_in_the_pool(self):
        pool = cards("9♠ 4♠ 2♠")
        bot = make_bot(pool)
        plays = generate(bot, pool, lead_pattern="pairs", required_count=2, matched_pattern=False)
        assert plays == [cards("9♠ 4♠"), cards("9♠ 2♠"), cards("4♠ 2♠")]

    def test_enough_pairs_lead_with_a_pair_in_the_pool(self):
        pool = cards("9♠ 4♠ 4♠ 2♠")
        bot = make_bot(pool)
        plays = generate(bot, pool, lead_pattern="pairs", required_count=2, matched_pattern=False)
        assert plays == [cards("4♠ 4♠")]

    def test_enough_tractor_lead_with_one_pair(self):
        pool = cards("9♠ 4♠ 4♠ 2♠ J♠")
        bot = make_bot(pool)
        plays = generate(bot, pool, lead_pattern="tractor", required_count=4, matched_pattern=False)
        assert plays and all(play.count(("4", "♠")) == 2 for play in plays)

    def test_enough_with_matched_pattern_wants_the_lead_pattern(self):
        pool = cards("9♠ 9♠ 4♠ 4♠ 2♠")
        bot = make_bot(pool)
        plays = generate(bot, pool, lead_pattern="pairs", required_count=2, matched_pattern=True)
        assert plays == [cards("9♠ 9♠"), cards("4♠ 4♠")]

    def test_shorter_keeps_every_lead_suit_card(self):
        bot = make_bot("5♠ 3♠ 9♠ Q♦ 8♣ 2♣ 6♦")
        plays = generate(bot, cards("5♠ 3♠ 9♠"), lead_suit="♠", required_count=5, matched_suit="shorter",
                         matched_pattern=3)
        assert plays and len(plays) == comb(4, 2)
        assert all(sorted(play[:3]) == sorted(cards("5♠ 3♠ 9♠")) for play in plays)

    def test_no_tag_takes_any_play_from_the_hand(self):
        bot = make_bot("RJ 3♦ 8♣")
        plays = generate(bot, bot.hand, matched_suit=None, matched_pattern=False, required_count=2)
        assert len(plays) == 3


class TestChooseFollowPlay:
    def arguments(self, **overrides):
        values = dict(
            trick=[(1, cards("Q♠ Q♠"))], lead_player=1, lead_cards=cards("Q♠ Q♠"), lead_pattern="pairs",
            lead_suit="♠", required_count=2, matched_suit="enough", matched_pattern=True, candidate=cards("3♠ 2♠"),
            current_trick_winner=1, current_winner_cards=cards("Q♠ Q♠"), current_trick_score=0,
            is_last_player=False, partner_is_strong=False, partner_is_lead=False, has_strong_lead=False,
            must_beat=False)
        values.update(overrides)
        return values

    def test_fallback_returns_the_last_candidate_cards(self, caplog):
        bot = make_bot("3♠ 2♠ 5♦", player_id=2)
        with caplog.at_level(logging.ERROR, logger="quorvan"):
            chosen = bot._choose_follow_play(**self.arguments(candidate=cards("5♦ 3♠ 2♠")))
        assert chosen == cards("3♠ 2♠")
        assert [r.getMessage() for r in caplog.records] == [
            "No generated legal follow plays for player 2; falling back to the old candidate trimming behavior."]
        assert not hasattr(bot, "_evaluator")

    def test_legal_plays_go_to_the_evaluator(self):
        bot = make_bot("3♠ 2♠ 5♦")
        chosen = bot._choose_follow_play(**self.arguments(matched_pattern=False))
        assert sorted(chosen) == sorted(cards("3♠ 2♠"))
        assert isinstance(bot._evaluator, cardrules.StrategicEvaluator)

    def test_all_seventeen_arguments_are_keyword_only_and_required(self):
        bot = make_bot("3♠ 2♠ 5♦")
        arguments = self.arguments()
        del arguments["must_beat"]
        with pytest.raises(TypeError, match="must_beat"):
            bot._choose_follow_play(**arguments)
        with pytest.raises(TypeError):
            bot._choose_follow_play(*self.arguments().values())
        with pytest.raises(TypeError, match="extra"):
            bot._choose_follow_play(extra=1, **self.arguments())


class TestExhaustiveAgainstEveryCombination:
    """The exhaustive generation is every combination of pool positions in lexicographic order,
    each multiset kept at its first appearance when the one-play legality test passes it."""

    @staticmethod
    def stated(bot, pool, ctx):
        required = ctx.required_count
        if len(pool) < required:
            pool = pool + bot._cards_not_already_in(pool)
        seen, plays = set(), []
        for play in combinations(pool, required):
            key = tuple(sorted(play))
            if key not in seen:
                seen.add(key)
                if bot._is_generated_follow_play_legal(list(play), ctx, pool):
                    plays.append(list(play))
        return plays

    @pytest.mark.parametrize("hand, lead, trump_suit", [
        # The only clubs are the lowest and the highest card: no ordering holds both.
        ("2♠ 3♠ 4♠ 5♠ 6♠ 8♠ 9♠ J♠ Q♠ 3♦ 4♦ 5♦ 6♦ 8♦ 9♦ J♦ Q♦ 2♣ A♣", "6♣ 6♣ 5♣ 5♣ 4♣ 4♣", "♥"),
        # A hand of an auto-played round without a trump suit.
        ("7♠ 7♠ 7♥ Q♠ J♠ J♠ 10♠ 9♠ 9♠ 8♠ 6♠ A♥ Q♥ J♥ J♥ 10♥ 10♥ A♣ 3♣ 3♣ K♦ Q♦", "6♣ 6♣ 5♣ 5♣ 4♣ 4♣", "RJ"),
    ])
    def test_a_shorter_follow_the_bounded_orderings_miss_is_searched_in_full(self, hand, lead, trump_suit):
        bot = make_bot(hand, trump_suit=trump_suit)
        lead = cards(lead)
        tag, count, candidate = cardrules.find_matching_pattern(bot.hand, lead, trump_suit, "7")
        assert tag == "shorter" and comb(len(candidate), len(lead)) > 25000
        ctx = context(lead_cards=lead, lead_pattern="tractor", lead_suit="♣", required_count=len(lead),
                      matched_suit=tag, matched_pattern=count)
        clubs = Counter(c for c in bot.hand if c[1] == "♣")
        subsets = bot._bounded_candidate_subsets(candidate, len(lead))
        assert all(clubs - Counter(play) for play in subsets)   # each lacks a club it must play
        plays = bot._generate_legal_follow_plays(candidate_pool=candidate, context=ctx)
        assert plays and plays == self.stated(bot, candidate, ctx)

    def test_seeded_pools_and_contexts(self):
        rng = random.Random(20260611)
        deck = cardrules.create_deck()
        tags = {"enough": 0, "shorter": 0, None: 0}
        for _ in range(700):
            suits = rng.sample("♠♥♣♦", 2)
            hand = rng.sample([c for c in deck if c[1] in suits or c[0] in ("7", "BJ", "RJ")], rng.randint(4, 14))
            trump_suit = rng.choice("♠♥♣♦")
            bot = make_bot(hand, trump_suit=trump_suit)
            pool = rng.sample(hand, rng.randint(1, len(hand)))
            if rng.random() < 0.2:
                pool.append(rng.choice(deck))                      # a card the hand may lack
            matched_suit = rng.choice(["enough", "shorter", None])
            required = rng.randint(1, 5)
            # Mostly the suit of a held card, so that follows in the lead's suit exist.
            lead_suit = cardrules.get_card_suit(rng.choice(hand), trump_suit, "7") if rng.random() < 0.8 else \
                rng.choice(["♠", "♥", "♣", "♦", "TRUMP"])
            ctx = context(lead_suit=lead_suit, required_count=required,
                          lead_pattern=rng.choice(["single", "pairs", "tractor", "flush_singles_only"]),
                          matched_suit=matched_suit, matched_pattern=rng.choice([True, False, 0, 2]))
            plays = generate(bot, pool, lead_suit=ctx.lead_suit, required_count=required,
                             lead_pattern=ctx.lead_pattern, matched_suit=matched_suit,
                             matched_pattern=ctx.matched_pattern)
            assert plays == self.stated(bot, pool, ctx), (hand, pool, ctx)
            tags[matched_suit] += bool(plays)
        assert min(tags.values()) > 40      # each tag gave legal plays often enough to mean something
