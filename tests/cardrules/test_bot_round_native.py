"""Four of the module's own bots play a round inside the core; any other player goes
through its own `play`. Both ways must play the same round to the card and the log line."""
import logging
import random

import pytest

from QuorvCode import cardrules

SEEDS = range(40)


class PythonTurnBot(cardrules.RuleBasedBot):
    """The same bot, but a subclass: the loop calls its `play` each turn."""


def logged_game(caplog, seed):
    caplog.clear()
    random.seed(seed)
    with caplog.at_level(logging.DEBUG, logger="quorvan"):
        cardrules.play_game(1)
    return [(r.levelno, r.getMessage()) for r in caplog.records if r.name == "quorvan"]


def test_native_rounds_play_as_turn_by_turn_rounds(monkeypatch, caplog):
    native = {seed: logged_game(caplog, seed) for seed in SEEDS}
    # A bot subclass and a rebound sort key: every turn and every hand sort go through Python.
    sort_key = cardrules.card_sort_key
    monkeypatch.setattr(cardrules, "RuleBasedBot", PythonTurnBot)
    monkeypatch.setattr(cardrules, "card_sort_key", lambda card, trump_suit, trump_rank: sort_key(card, trump_suit, trump_rank))
    for seed in SEEDS:
        assert logged_game(caplog, seed) == native[seed], f"seed {seed}"


def dealt_bots(seed, bot_class=cardrules.RuleBasedBot):
    random.seed(seed)
    hands, bottom = cardrules.deal_cards(cardrules.create_deck())
    bots = [bot_class(seat, "♥", "7") for seat in range(4)]
    for bot, hand in zip(bots, hands):
        bot.hand = hand
    return bots, bottom


@pytest.mark.parametrize("seed", [3, 17])
def test_native_round_leaves_the_players_as_the_turn_loop_does(seed):
    native, bottom = dealt_bots(seed)
    hands = [bot.hand for bot in native]
    python, _ = dealt_bots(seed, PythonTurnBot)
    assert cardrules.simulate_round(native, "♥", "7", 1, bottom, 1) == \
        cardrules.simulate_round(python, "♥", "7", 1, list(bottom), 1)
    assert [bot.hand for bot in native] == [bot.hand for bot in python] == [[]] * 4
    # The bottom owner's hand is the discard's new list; the others are emptied in place.
    assert [bot.hand is hand for bot, hand in zip(native, hands)] == [True, False, True, True]
    assert [hasattr(bot, "_evaluator") for bot in native] == [hasattr(bot, "_evaluator") for bot in python]


def trick_count(caplog):
    return sum(r.getMessage().startswith("Winner: Player ") for r in caplog.records)


def test_a_bot_with_its_own_play_is_asked_each_turn(caplog):
    bots, bottom = dealt_bots(5)
    asked = []
    own_play = bots[2].play

    def play(trick):
        asked.append(len(trick))
        return own_play(trick)
    bots[2].play = play
    with caplog.at_level(logging.DEBUG, logger="quorvan"):
        cardrules.simulate_round(bots, "♥", "7", 0, bottom, 0)
    assert len(asked) == trick_count(caplog) > 0


def test_rebound_rules_are_used(monkeypatch, caplog):
    bots, bottom = dealt_bots(8)
    monkeypatch.setattr(cardrules, "get_winner", lambda trick, suit, rank: 1)
    monkeypatch.setattr(cardrules, "calculate_score", lambda trick: 4 if len(trick) == 4 else 0)
    with caplog.at_level(logging.DEBUG, logger="quorvan"):
        score = cardrules.simulate_round(bots, "♥", "7", 0, bottom, 0)
    assert score == 4 * trick_count(caplog) > 0
