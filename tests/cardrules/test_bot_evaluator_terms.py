"""Evaluator terms: structure, filler, shape, partner rules and card removal, with exact values."""
import pytest

from QuorvCode import cardrules
from cardrules.bot_cards import card, cards, context, evaluator

H1 = "A♥ A♥ K♥ K♥ 3♠"
H2 = "A♥ A♥ K♥ K♥ 3♠ 10♦ 10♦ 4♦ 4♦ 5♣ 5♣ RJ 7♠ A♣ K♣ K♣ Q♦"
SHAPE_HAND = "A♥ A♥ K♥ K♥ 3♠ 10♦ 10♦ 4♦ 4♦ 5♣ 5♣ RJ 7♠ Q♦"


class TestRemoveCardsOnce:
    def test_removes_first_copy_only_and_leaves_input(self):
        given = cards("A♠ A♠ K♠")
        assert cardrules.StrategicEvaluator._remove_cards_once(given, cards("A♠")) == cards("A♠ K♠")
        assert given == cards("A♠ A♠ K♠")

    def test_empty_removal_returns_a_copy(self):
        given = cards("A♠ K♠")
        result = cardrules.StrategicEvaluator._remove_cards_once(given, [])
        assert result == given and result is not given

    def test_missing_card_is_an_invalid_argument(self):
        with pytest.raises(ValueError):
            cardrules.StrategicEvaluator._remove_cards_once(cards("A♠"), cards("A♠ A♠"))


class TestFlattenStructureCards:
    @pytest.mark.parametrize("value, expected", [
        (None, []),
        (card("A♥"), cards("A♥")),
        ([cards("A♥ K♥"), cards("8♦ 6♦")], cards("A♥ K♥ 8♦ 6♦")),
        ([card("A♥"), [card("K♥"), [card("Q♥")]]], cards("A♥ K♥ Q♥")),
        ([], []),
    ])
    def test_shapes(self, value, expected):
        assert cardrules.StrategicEvaluator._flatten_structure_cards(value) == expected


class TestHandStructure:
    @pytest.mark.parametrize("hand, expected", [
        (H1, 63.0), ("A♥ A♥ 3♠", 12.0), ("2♠ 4♥ 6♦ 9♦ J♠", 5.0), ("", 0.0),
    ])
    def test_hand_structure_value(self, hand, expected):
        assert evaluator("")._hand_structure_value(cards(hand)) == expected

    @pytest.mark.parametrize("hand, play, expected", [
        (H1, "", 0.0),
        (H1, "3♠", -1.0),
        (H1, "K♥", -85.0),
        (H1, "A♥ K♥", -60.0),
        (H1, "A♥ A♥", -43.0),
        (H1, "A♥ A♥ K♥ K♥", -46.0),
        ("A♥ A♥ K♥ K♥ Q♥ Q♥ 3♠", "K♥ K♥", -98.0),
        ("A♥ A♥ K♥ K♥ Q♥ Q♥ 3♠", "Q♥", -30.0),
    ])
    def test_structure_preservation_score(self, hand, play, expected):
        assert evaluator(hand)._structure_preservation_score(cards(play)) == expected


class TestFillerScores:
    @pytest.mark.parametrize("filler, expected", [
        ("", 0.0), ("3♠", 34.88), ("Q♦", 34.4), ("3♠ Q♦", 69.28),
        ("K♥", -1120.0), ("K♥ K♥", -1400.0), ("10♦", -720.0), ("10♦ 10♦", -840.0),
        ("4♦", -205.0), ("4♦ 4♦", -190.0), ("RJ", -1700.0), ("A♣", -260.0), ("7♠", -320.0),
        ("5♣", -386.2), ("5♣ 5♣", -552.4), ("K♣", -388.3),
    ])
    def test_junk_filler_on_h2_and_both_entry_points(self, filler, expected):
        ev = evaluator(H2)
        filler = cards(filler)
        assert ev._junk_filler_preservation_score(filler) == expected
        assert ev._shorter_suit_filler_score(filler) == expected
        assert ev._junk_trump_avoidance_score(filler, context=context()) == expected

    @pytest.mark.parametrize("filler, expected", [("RJ", -2380.0), ("RJ RJ", -3920.0), ("BJ", -2080.0)])
    def test_joker_tractor(self, filler, expected):
        assert evaluator("RJ RJ BJ BJ 3♠ Q♦")._junk_filler_preservation_score(cards(filler)) == expected

    @pytest.mark.parametrize("filler, expected", [("A♥", 34.28), ("7♦", -320.0)])
    def test_without_trump_suit(self, filler, expected):
        ev = evaluator("A♥ 7♦ 3♠", trump_suit="BJ")
        assert ev._junk_filler_preservation_score(cards(filler)) == expected

    def test_junk_trump_avoidance_needs_context_by_name(self):
        ev = evaluator(H2)
        with pytest.raises(TypeError):
            ev._junk_trump_avoidance_score(cards("3♠"))
        with pytest.raises(TypeError):
            ev._junk_trump_avoidance_score(cards("3♠"), context())


class TestHandShape:
    @pytest.mark.parametrize("hand, play, expected", [
        (SHAPE_HAND, "", 0.0), (SHAPE_HAND, "3♠", 15.0), (SHAPE_HAND, "Q♦", 3.0), (SHAPE_HAND, "RJ", 3.0),
        (SHAPE_HAND, "K♥", 0.0), (SHAPE_HAND, "3♠ Q♦", 18.0), (SHAPE_HAND, "A♥ A♥ K♥ K♥", 12.0),
        ("A♥ 3♠ RJ", "A♥ 3♠", 30.0), ("A♥ 3♠ RJ", "A♥ 3♠ RJ", 33.0),
    ])
    def test_hand_shape_score(self, hand, play, expected):
        assert evaluator(hand)._hand_shape_score(cards(play)) == expected


def trick_of(*entries):
    return [(seat, cards(text)) for seat, text in entries]


class TestPartnerRules:
    """Hearts trump, rank 7; the judged bot sits at 0 with partner 2."""

    def rescue(self, play, lead="3♥", follow="K♣", follower=2, leader=1, trump_suit="♥", extra=()):
        ev = evaluator("", trump_suit=trump_suit, partner_id=[2])
        trick = trick_of((leader, lead), (follower, follow), *extra)
        ctx = context(trick=trick, lead_player=leader, lead_cards=cards(lead), lead_pattern="single",
                      lead_suit="TRUMP" if cardrules.is_trump(card(lead), trump_suit, "7") else card(lead)[1])
        return ev._should_rescue_partner_ten_on_low_trump(cards(play), ctx)

    @pytest.mark.parametrize("play, expected", [("7♠", True), ("A♥", False), ("BJ", True), ("RJ", True)])
    def test_rescue_play(self, play, expected):
        assert self.rescue(play) is expected

    @pytest.mark.parametrize("kwargs", [
        dict(lead="7♦"), dict(lead="BJ"), dict(follow="5♥"), dict(leader=2, follower=3),
    ])
    def test_rescue_refused(self, kwargs):
        assert self.rescue("7♠", **kwargs) is False

    def test_rescue_needs_a_follower_before_this_player(self):
        ev = evaluator("", trump_suit="♥", partner_id=[2])
        ctx = context(trick=trick_of((1, "3♥")), lead_player=1, lead_cards=cards("3♥"), lead_suit="TRUMP")
        assert ev._should_rescue_partner_ten_on_low_trump(cards("7♠"), ctx) is False

    def test_rescue_without_trump_suit(self):
        for play in ("7♠", "BJ", "RJ"):
            assert self.rescue(play, lead="7♦", trump_suit="BJ") is False

    def side_suit(self, hand, play, lead="K♠"):
        ev = evaluator(hand, trump_suit="♥", partner_id=[2])
        ctx = context(trick=trick_of((2, lead)), lead_player=2, lead_cards=cards(lead), lead_suit="♠",
                      partner_is_lead=True)
        return ev._should_trump_partner_low_side_suit(cards(play), ctx)

    @pytest.mark.parametrize("hand, play, lead, expected", [
        ("4♥ 3♦", "4♥", "K♠", True),
        ("4♥ 2♠", "4♥", "K♠", False),
        ("4♥ 3♦", "4♥", "A♠", False),
        ("9♣ 3♦", "9♣", "K♠", False),
        ("7♠ 3♦", "7♠", "K♠", True),
    ])
    def test_trump_partner_low_side_suit(self, hand, play, lead, expected):
        assert self.side_suit(hand, play, lead) is expected

    def take_over(self, play, lead="K♥", trump_suit="♥"):
        ev = evaluator("", trump_suit=trump_suit, partner_id=[2])
        ctx = context(trick=trick_of((2, lead)), lead_player=2, lead_cards=cards(lead), lead_suit="TRUMP",
                      partner_is_lead=True)
        return ev._should_take_over_low_partner_trump(cards(play), ctx)

    @pytest.mark.parametrize("play, lead, expected", [
        ("A♥", "K♥", True), ("7♣", "K♥", True), ("7♥", "K♥", True), ("BJ", "K♥", True), ("RJ", "K♥", True),
        ("Q♥", "K♥", False), ("RJ", "A♥", False), ("RJ", "7♠", False),
    ])
    def test_take_over_low_partner_trump(self, play, lead, expected):
        assert self.take_over(play, lead) is expected

    def test_take_over_without_trump_suit(self):
        assert self.take_over("RJ", lead="7♦", trump_suit="BJ") is False

    def test_pair_leads_and_two_card_plays_never_qualify(self):
        ev = evaluator("4♥ 4♥", trump_suit="♥", partner_id=[2])
        ctx = context(trick=trick_of((2, "K♠ K♠")), lead_player=2, lead_cards=cards("K♠ K♠"),
                      lead_pattern="pairs", lead_suit="♠", partner_is_lead=True, required_count=2)
        play = cards("4♥ 4♥")
        assert not ev._should_trump_partner_low_side_suit(play, ctx)
        assert not ev._should_take_over_low_partner_trump(play, ctx)
        assert not ev._should_rescue_partner_ten_on_low_trump(play, ctx)
