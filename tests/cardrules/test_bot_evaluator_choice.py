"""StrategicEvaluator.score and choose: the weighted terms in their order, and the tie-breaks."""
import logging

import pytest

from QuorvCode import cardrules
from cardrules.bot_cards import cards, context, evaluator


def trick_of(*entries):
    return [(seat, cards(text)) for seat, text in entries]


def last_seat_win_context(**fields):
    # Opponent 1 holds the trick with 5♠; partner 2 threw K♣, opponent 3 followed low: 15 points.
    trick = trick_of((1, "5♠"), (2, "K♣"), (3, "3♠"))
    values = dict(trick=trick, lead_player=1, lead_cards=cards("5♠"), lead_pattern="single", lead_suit="♠",
                  current_winner=1, current_winner_cards=cards("5♠"), current_trick_score=15,
                  is_last_player=True)
    values.update(fields)
    return context(**values)


class TestScore:
    def test_last_seat_win_over_an_opponent(self):
        ev = evaluator("10♠ 3♦", trump_suit="♥", partner_id=[2])
        expected = 0.0
        expected += 35.0
        expected += 25 * 2.5
        expected += 25.0
        expected += 25 * 2.0          # last seat, winning against an opponent
        expected -= 8 * 0.12          # card cost of the ten
        expected -= 0 * 10.0          # no trump
        expected -= max(0, 8 - 4) * 0.35
        expected += -1.0              # structure: one single card leaves
        expected += 12.0 + 3.0        # empties spades, ten held once
        assert ev.score(cards("10♠"), last_seat_win_context()) == expected

    def test_must_beat_keeps_the_other_terms(self):
        ev = evaluator("10♠ 3♦", trump_suit="♥", partner_id=[2])
        winning = ev.score(cards("10♠"), last_seat_win_context(must_beat=True))
        plain = ev.score(cards("10♠"), last_seat_win_context())
        # must beat replaces the +35 / 2.5 x points / +25 case; the last-seat term stays.
        assert winning == pytest.approx(plain - 35.0 - 62.5 - 25.0 + 1000.0)

    def test_losing_under_must_beat(self):
        ev = evaluator("2♠ 3♦", trump_suit="♥", partner_id=[2])
        ctx = last_seat_win_context(must_beat=True)
        expected = -1000.0
        expected -= 0 * 2.0           # last seat, not winning, no points played
        expected -= 1 * 0.12
        expected -= 0 * 10.0
        expected += -1.0
        expected += 12.0 + 3.0
        assert ev.score(cards("2♠"), ctx) == expected

    def test_partner_holds_and_play_does_not_win(self):
        ev = evaluator("K♠ 3♦", trump_suit="♥", partner_id=[2])
        trick = trick_of((2, "A♠"), (3, "4♠"))
        base = dict(trick=trick, lead_player=2, lead_cards=cards("A♠"), lead_suit="♠", current_winner=2,
                    current_winner_cards=cards("A♠"), current_trick_score=0, partner_is_lead=True)
        weak = ev.score(cards("K♠"), context(**base))
        strong = ev.score(cards("K♠"), context(partner_is_strong=True, **base))
        expected = 85.0 - 11 * 0.12 - 0.0 + (-1.0) + 15.0
        assert weak == expected
        assert strong == ((85.0 + 10 * 4.0) - 11 * 0.12 - 0.0) + (-1.0) + 15.0

    @pytest.mark.parametrize("trick_score, cheap", [(9, True), (10, False)])
    def test_cheap_win_threshold(self, trick_score, cheap):
        ev = evaluator("A♠ 3♦", trump_suit="♥", partner_id=[2])
        trick = trick_of((1, "Q♠"))
        ctx = context(trick=trick, lead_player=1, lead_cards=cards("Q♠"), lead_suit="♠", current_winner=1,
                      current_winner_cards=cards("Q♠"), current_trick_score=trick_score)
        expected = 35.0 + trick_score * 2.5
        if cheap:
            expected -= 18.0
        expected -= 12 * 0.12
        expected -= 0 * 10.0
        expected -= 10.0              # an ace
        expected -= max(0, 12 - 10) * 0.35
        expected += -1.0
        expected += 15.0
        assert ev.score(cards("A♠"), ctx) == expected

    def test_joker_and_trump_ace_costs(self):
        ev = evaluator("RJ A♥ 3♦", trump_suit="♥", partner_id=[2])
        trick = trick_of((1, "3♠"), (2, "Q♠"))
        ctx = context(trick=trick, lead_player=1, lead_cards=cards("3♠"), lead_suit="♠", current_winner=2,
                      current_winner_cards=cards("Q♠"), matched_suit=None, matched_pattern=False)
        # Partner holds, the trump wins cheaply: -65 and -18; the hand keeps its other trump.
        rj = ev.score(cards("RJ"), ctx)
        assert rj == -65.0 - 18.0 - 116 * 0.12 - 10.0 - 55.0 + (-1.0) + 3.0
        ace = ev.score(cards("A♥"), ctx)
        assert ace == -65.0 - 18.0 - 112 * 0.12 - 10.0 - 10.0 + (-1.0) + 3.0

    def test_shorter_filler_uses_the_cards_beyond_the_lead_suit(self):
        ev = evaluator("5♠ 3♦ 8♣", trump_suit="♥", partner_id=[2])
        trick = trick_of((1, "Q♠ Q♠"))
        ctx = context(trick=trick, lead_player=1, lead_cards=cards("Q♠ Q♠"), lead_pattern="pairs",
                      lead_suit="♠", required_count=2, matched_suit="shorter", matched_pattern=1,
                      current_winner=1, current_winner_cards=cards("Q♠ Q♠"))
        play = cards("5♠ 3♦")
        expected = 0.0 - 5 * 4.0
        expected -= (4 + 2) * 0.12
        expected -= 0 * 10.0
        expected += -2.0
        expected += ev._shorter_suit_filler_score(cards("3♦"))
        expected += ev._hand_shape_score(play)
        assert ev.score(play, ctx) == expected

    def test_discard_without_lead_suit_gets_the_junk_term(self):
        ev = evaluator("3♦ 8♣", trump_suit="♥", partner_id=[2])
        trick = trick_of((1, "Q♠"))
        ctx = context(trick=trick, lead_player=1, lead_cards=cards("Q♠"), lead_suit="♠", matched_suit=None,
                      matched_pattern=False, current_winner=1, current_winner_cards=cards("Q♠"))
        expected = 0.0 - 0 * 4.0 - 2 * 0.12 - 0 * 10.0
        expected += -1.0
        expected += ev._junk_trump_avoidance_score(cards("3♦"), context=ctx)
        expected += ev._hand_shape_score(cards("3♦"))
        assert ev.score(cards("3♦"), ctx) == expected


class TestHelpers:
    def test_card_points(self):
        assert cardrules.StrategicEvaluator._card_points(cards("5♠ 10♥ K♣ A♦")) == 25
        assert cardrules.StrategicEvaluator._card_points([]) == 0

    def test_winning_margin_penalty(self):
        ev = evaluator("", trump_suit="♥")
        ctx = context(current_winner_cards=cards("10♥"))       # 108
        assert ev._winning_margin_penalty(cards("A♥"), ctx) == (112 - 108) * 0.35
        assert ev._winning_margin_penalty(cards("3♥"), ctx) == 0
        ctx = context(current_winner_cards=cards("3♠ 5♥"))       # top value 104
        assert ev._winning_margin_penalty(cards("A♥"), ctx) == (112 - 104) * 0.35
        with pytest.raises(ValueError):
            ev._winning_margin_penalty(cards("A♥"), context(current_winner_cards=[]))

    def test_raw_card_cost_and_wins(self):
        ev = evaluator("", trump_suit="♥", player_id=0)
        assert ev._raw_card_cost(cards("RJ 2♠")) == 117 * 0.12
        ctx = context(trick=trick_of((1, "Q♠")), lead_cards=cards("Q♠"))
        assert ev._wins_current_trick(cards("K♠"), ctx) is True
        assert ev._wins_current_trick(cards("Q♠"), ctx) is False   # a tie keeps the earlier play

    def test_stable_play_key_orders_by_value_then_suit_text(self):
        ev = evaluator("", trump_suit="♥")
        key = ev._stable_play_key
        assert [value for value, _ in key(cards("7♣ 2♠"))] == [1, 113]
        assert key(cards("7♣")) > key(cards("7♠"))
        assert key(cards("3♦ 9♠")) > key(cards("2♠ A♠"))


class TestChoose:
    def ctx(self):
        return context(trick=trick_of((1, "Q♠")), lead_player=1, lead_cards=cards("Q♠"), lead_suit="♠",
                       current_winner=1, current_winner_cards=cards("Q♠"), matched_suit=None,
                       matched_pattern=False)

    def test_empty_list_is_refused(self):
        with pytest.raises(ValueError, match="StrategicEvaluator received no legal plays"):
            evaluator("3♦").choose([], self.ctx())

    def test_single_play_comes_back_as_a_copy(self):
        play = cards("3♦")
        chosen = evaluator("3♦").choose([play], self.ctx())
        assert chosen == play and chosen is not play

    def test_equal_plays_keep_the_first_and_its_order(self):
        ev = evaluator("3♦ 4♦")
        plays = [cards("4♦ 3♦"), cards("3♦ 4♦")]
        assert ev.choose(plays, self.ctx()) == cards("4♦ 3♦")

    def test_equal_scores_prefer_the_greater_stable_key(self):
        ev = evaluator("7♠ 7♣ 3♦", trump_suit="♥")
        assert ev.choose([cards("7♠"), cards("7♣")], self.ctx()) == cards("7♣")
        assert ev.choose([cards("7♣"), cards("7♠")], self.ctx()) == cards("7♣")

    def test_choice_is_logged_when_debug_is_on(self, caplog):
        ev = evaluator("3♦ 4♦", player_id=3)
        with caplog.at_level(logging.DEBUG, logger="quorvan"):
            ev.choose([cards("3♦"), cards("4♦")], self.ctx())
        lines = [r.getMessage() for r in caplog.records if r.name == "quorvan"]
        assert len(lines) == 1 and lines[0].startswith("Player 3 strategic choices: [{'play': [(")
        assert "'score': " in lines[0]
