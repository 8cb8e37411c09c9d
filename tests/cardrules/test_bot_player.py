"""RuleBasedBot as the shared player interface, FollowContext, and lead_strong_cards."""
import gc
import weakref

import pytest

from QuorvCode import cardrules
from cardrules.bot_cards import cards, context, make_bot


class TestPlayerInterface:
    def test_new_bot_attributes_in_order(self):
        bot = cardrules.RuleBasedBot(2, "♥", "7")
        assert list(vars(bot)) == [
            "player_id", "partner_id", "hand", "calling_card_counts", "trump_suit", "trump_rank", "score",
            "suit_empty_players", "is_flush_failed", "flush_failed_cards", "is_anti_called", "in_attack_team",
            "total_attack_score"]
        assert (bot.player_id, bot.trump_suit, bot.trump_rank) == (2, "♥", "7")
        assert bot.partner_id == [] and bot.hand == [] and bot.flush_failed_cards == []
        assert bot.calling_card_counts == {"♠": 0, "♥": 0, "♣": 0, "♦": 0, "BJ": 0, "RJ": 0}
        assert list(bot.suit_empty_players) == ["♠", "♥", "♣", "♦", "TRUMP"]
        assert all(seats == [] for seats in bot.suit_empty_players.values())
        assert (bot.score, bot.total_attack_score) == (0, 0)
        assert not (bot.is_flush_failed or bot.is_anti_called or bot.in_attack_team)
        assert not hasattr(bot, "_evaluator")

    def test_constructor_arguments_by_name(self):
        bot = cardrules.RuleBasedBot(trump_rank="7", trump_suit="BJ", player_id=1)
        assert (bot.player_id, bot.trump_suit) == (1, "BJ")
        with pytest.raises(TypeError):
            cardrules.RuleBasedBot(1, "♥")

    def test_lists_are_not_shared(self):
        first, second = cardrules.RuleBasedBot(0, "♥", "7"), cardrules.RuleBasedBot(1, "♥", "7")
        first.suit_empty_players["♠"].append(3)
        assert first.suit_empty_players["TRUMP"] == [] and second.suit_empty_players["♠"] == []
        lists = [first.partner_id, first.hand, first.flush_failed_cards, *first.suit_empty_players.values()]
        assert len({id(x) for x in lists}) == len(lists)

    def test_attributes_are_live_python_objects(self):
        bot = make_bot("A♠ K♠ 3♦")
        hand = bot.hand
        hand.remove(("K", "♠"))
        assert bot.hand is hand and bot.hand == cards("A♠ 3♦")
        bot.partner_id = [2]
        bot.extra_field = "kept"
        assert bot.is_partner(2) and not bot.is_partner(0) and bot.extra_field == "kept"

    def test_is_partner_with_empty_partners(self):
        bot = make_bot()
        assert not any(bot.is_partner(seat) for seat in range(4))

    def test_evaluator_is_made_once_and_keeps_the_bot(self):
        bot = make_bot("3♦")
        evaluator = bot._strategic_evaluator()
        assert bot._strategic_evaluator() is evaluator and bot._evaluator is evaluator
        assert evaluator.bot is bot
        bot._evaluator = None
        assert bot._strategic_evaluator() is not evaluator

    def test_bot_and_evaluator_cycle_is_collected(self):
        bot = make_bot("3♦")
        bot._strategic_evaluator()
        ref = weakref.ref(bot)
        del bot
        gc.collect()
        assert ref() is None


class TestLeadStrongCards:
    @pytest.mark.parametrize("lead, strong", [
        ("A♠", True), ("K♠", False), ("K♥", False), ("A♥", True), ("7♣", True), ("7♥", True), ("BJ", True),
        ("RJ", True), ("K♠ K♠", True), ("Q♠ Q♠", False), ("Q♥ Q♥", False), ("K♥ K♥", True), ("A♠ A♠", True),
        ("9♠ 9♠ 8♠ 8♠", True), ("2♦ 2♦ 3♦ 3♦", True), ("A♠ K♠", False), ("A♠ A♠ K♠", False),
    ])
    def test_with_trump_suit(self, lead, strong):
        assert make_bot(trump_suit="♥").lead_strong_cards(cards(lead)) is strong

    @pytest.mark.parametrize("lead, strong", [
        ("BJ", False), ("RJ", False), ("7♦", False), ("A♥", True), ("BJ BJ", True), ("K♣ K♣", True),
    ])
    def test_without_trump_suit(self, lead, strong):
        assert make_bot(trump_suit="BJ").lead_strong_cards(cards(lead)) is strong


class TestFollowContext:
    def test_all_fields_are_required_by_name(self):
        with pytest.raises(TypeError):
            cardrules.FollowContext(trick=[])
        values = vars_of(context())
        values.pop("must_beat")
        with pytest.raises(TypeError):
            cardrules.FollowContext(**values)
        with pytest.raises(TypeError):
            cardrules.FollowContext(*vars_of(context()).values())

    def test_fields_are_read_only(self):
        record = context(lead_player=3)
        with pytest.raises(AttributeError):
            record.lead_player = 1
        with pytest.raises(AttributeError):
            record.new_field = 1
        assert record.lead_player == 3

    def test_equality_by_fields(self):
        assert context(matched_pattern=2) == context(matched_pattern=2)
        assert context(matched_pattern=2) != context(matched_pattern=1)
        assert context() != "not a record"

    def test_fields_keep_the_given_objects(self):
        trick = [(1, cards("Q♠"))]
        record = context(trick=trick, matched_suit=None)
        assert record.trick is trick and record.matched_suit is None
        assert repr(record).startswith("FollowContext(trick=[(1, [('Q', '♠')])], lead_player=1")


def vars_of(record):
    names = ["trick", "lead_player", "lead_cards", "lead_pattern", "lead_suit", "required_count", "matched_suit",
             "matched_pattern", "current_winner", "current_winner_cards", "current_trick_score", "is_last_player",
             "partner_is_strong", "partner_is_lead", "has_strong_lead", "must_beat"]
    return {name: getattr(record, name) for name in names}
