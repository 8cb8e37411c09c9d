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


def partner_leads_ace(**fields):
    # Partner 2 led A♠ and holds the trick; opponent 3 followed 4♠.
    return context(trick=trick_of((2, "A♠"), (3, "4♠")), lead_player=2, lead_cards=cards("A♠"), lead_suit="♠",
                   current_winner=2, current_winner_cards=cards("A♠"), current_trick_score=0, partner_is_lead=True,
                   **fields)


def opponent_leads_queen(trick_score):
    return context(trick=trick_of((1, "Q♠")), lead_player=1, lead_cards=cards("Q♠"), lead_suit="♠", current_winner=1,
                   current_winner_cards=cards("Q♠"), current_trick_score=trick_score)


def partner_holds_without_the_lead_suit():
    return context(trick=trick_of((1, "3♠"), (2, "Q♠")), lead_player=1, lead_cards=cards("3♠"), lead_suit="♠",
                   current_winner=2, current_winner_cards=cards("Q♠"), matched_suit=None, matched_pattern=False)


def opponent_leads_pair_of_queens():
    return context(trick=trick_of((1, "Q♠ Q♠")), lead_player=1, lead_cards=cards("Q♠ Q♠"), lead_pattern="pairs",
                   lead_suit="♠", required_count=2, matched_suit="shorter", matched_pattern=1, current_winner=1,
                   current_winner_cards=cards("Q♠ Q♠"))


def opponent_leads_queen_to_a_void():
    return context(trick=trick_of((1, "Q♠")), lead_player=1, lead_cards=cards("Q♠"), lead_suit="♠",
                   matched_suit=None, matched_pattern=False, current_winner=1, current_winner_cards=cards("Q♠"))


# Hearts trump, rank 7; the judged bot sits at 0 with partner 2. Each score is worked out term by
# term in the order the evaluator adds them: situation, last seat, cheap win, card cost, trumps,
# jokers/rank cards/aces, overtaking margin, structure, filler, shape.
SCORES = [
    # 35 + 2.5 x 25 + 25 (last) + 2 x 25 (last seat) - 0.12 x 8 - 0.35 x (8 - 4) - 1 (a single leaves)
    # + 12 (spades emptied) + 3 (ten held once)
    ("opponent holds, last seat wins", "10♠ 3♦", "10♠", last_seat_win_context, 184.14),
    # must beat replaces the situation term, the last-seat term stays: 1000 + 50 - 0.96 - 1.4 - 1 + 15
    ("must beat, winning", "10♠ 3♦", "10♠", lambda: last_seat_win_context(must_beat=True), 1061.64),
    # -1000 - 2 x 0 (no points played) - 0.12 x 1 - 1 + 15
    ("must beat, losing", "2♠ 3♦", "2♠", lambda: last_seat_win_context(must_beat=True), -986.12),
    # 85 - 0.12 x 11 - 1 + 15; no last-seat term under a partner
    ("partner holds, play loses", "K♠ 3♦", "K♠", partner_leads_ace, 97.68),
    # as above, + 4 x 10 points played for a strong partner
    ("strong partner holds, play loses", "K♠ 3♦", "K♠", lambda: partner_leads_ace(partner_is_strong=True), 137.68),
    # 35 + 2.5 x 9 - 18 (cheap win) - 0.12 x 12 - 10 (ace) - 0.35 x (12 - 10) - 1 + 15
    ("win of a 9-point trick", "A♠ 3♦", "A♠", lambda: opponent_leads_queen(9), 41.36),
    # 35 + 2.5 x 10 - 1.44 - 10 - 0.7 - 1 + 15: from 10 points a win is not cheap
    ("win of a 10-point trick", "A♠ 3♦", "A♠", lambda: opponent_leads_queen(10), 61.86),
    # -65 (winning over a partner) - 18 - 0.12 x 116 - 10 (trump) - 55 - 1 + 3 (held once; trumps remain)
    ("red joker over a partner", "RJ A♥ 3♦", "RJ", partner_holds_without_the_lead_suit, -159.92),
    # -65 - 18 - 0.12 x 112 - 10 - 10 (ace) - 1 + 3
    ("trump ace over a partner", "RJ A♥ 3♦", "A♥", partner_holds_without_the_lead_suit, -114.44),
    # -4 x 5 - 0.12 x (4 + 2) - 2 (two singles leave) + 34.88 (3♦ as filler: 35 - 0.06 x 2)
    # + 24 (spades and diamonds emptied) + 6 (both held once)
    ("shorter follow with a filler", "5♠ 3♦ 8♣", "5♠ 3♦", opponent_leads_pair_of_queens, 42.16),
    # -4 x 0 - 0.12 x 2 - 1 + 34.88 (the whole play as junk) + 12 + 3
    ("discard without the lead suit", "3♦ 8♣", "3♦", opponent_leads_queen_to_a_void, 48.64),
]


@pytest.mark.parametrize("hand, play, make_context, expected", [case[1:] for case in SCORES],
                         ids=[case[0] for case in SCORES])
def test_score(hand, play, make_context, expected):
    ev = evaluator(hand, trump_suit="♥", partner_id=[2])
    assert ev.score(cards(play), make_context()) == pytest.approx(expected, abs=1e-9)


class TestHelpers:
    def test_card_points(self):
        assert cardrules.StrategicEvaluator._card_points(cards("5♠ 10♥ K♣ A♦")) == 25
        assert cardrules.StrategicEvaluator._card_points([]) == 0

    def test_winning_margin_penalty(self):
        ev = evaluator("", trump_suit="♥")
        ctx = context(current_winner_cards=cards("10♥"))       # 108
        assert ev._winning_margin_penalty(cards("A♥"), ctx) == pytest.approx(1.4)   # 0.35 x (112 - 108)
        assert ev._winning_margin_penalty(cards("3♥"), ctx) == 0
        ctx = context(current_winner_cards=cards("3♠ 5♥"))       # top value 104
        assert ev._winning_margin_penalty(cards("A♥"), ctx) == pytest.approx(2.8)   # 0.35 x (112 - 104)
        with pytest.raises(ValueError):
            ev._winning_margin_penalty(cards("A♥"), context(current_winner_cards=[]))

    def test_raw_card_cost_and_wins(self):
        ev = evaluator("", trump_suit="♥", player_id=0)
        assert ev._raw_card_cost(cards("RJ 2♠")) == pytest.approx(14.04)  # 0.12 x (116 + 1)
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
