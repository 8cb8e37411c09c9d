"""Times whole headless rounds and single bot decisions through the Python interface, logging off.

Run from the checkout after `make build` (taskset keeps it on one core):
    taskset -c 0 .venv/bin/python tools/bench/bot_round_bench.py [rounds]
"""
import gc
import logging
import os
import random
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from QuorvCode import cardrules  # noqa: E402


def rounds_per_second(rounds):
    start = time.perf_counter()
    for seed in range(rounds):
        random.seed(seed)
        cardrules.play_game(1)
    elapsed = time.perf_counter() - start
    return rounds / elapsed, elapsed


class TimedBot(cardrules.RuleBasedBot):
    """The module's bot, its every decision timed (the round then asks `play` each turn)."""

    leads = []
    follows = []

    def play(self, trick):
        start = time.perf_counter()
        chosen = super().play(trick)
        (self.follows if trick else self.leads).append((time.perf_counter() - start, len(self.hand), len(trick)))
        return chosen


def decisions_in_rounds(rounds):
    # As timeit does, no garbage collection while decisions are timed: a collection pass
    # would show up as the worst decision.
    original = cardrules.RuleBasedBot
    cardrules.RuleBasedBot = TimedBot
    gc.disable()
    try:
        for seed in range(rounds):
            random.seed(seed)
            cardrules.play_game(1)
    finally:
        gc.enable()
        cardrules.RuleBasedBot = original
    return TimedBot.leads, TimedBot.follows


def summary(name, samples):
    times = [s[0] * 1000 for s in samples]
    return f"{name}: {len(times)} decisions, median {statistics.median(times):.4f} ms, worst {max(times):.3f} ms"


def constructed_worst():
    """A trump tractor against 25 cards without trumps: all 12,650 plays of four are legal and scored."""
    bot = cardrules.RuleBasedBot(1, "♥", "7")
    bot.hand = [(rank, suit) for suit in "♠♣" for rank in "2 3 4 5 6 8 9 10 J Q K A".split()] + [("2", "♦")]
    trick = [(0, [("9", "♥"), ("9", "♥"), ("8", "♥"), ("8", "♥")])]
    times = []
    for _ in range(20):
        start = time.perf_counter()
        bot.play(trick)
        times.append(time.perf_counter() - start)
    return statistics.median(times) * 1000, max(times) * 1000


def main():
    logging.getLogger("quorvan").setLevel(logging.CRITICAL)  # the fallback's error lines are not what we time
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 1000
    affinity = os.sched_getaffinity(0) if hasattr(os, "sched_getaffinity") else None
    print(f"cores: {os.cpu_count()}, this process may run on {len(affinity) if affinity else '?'}")
    rate, elapsed = rounds_per_second(rounds)
    print(f"play_game(1): {rate:.0f} rounds per second ({rounds} seeded rounds in {elapsed:.2f} s)")
    leads, follows = decisions_in_rounds(rounds)
    print(summary("lead", leads))
    print(summary("follow", follows))
    median, worst = constructed_worst()
    print(f"constructed worst follow (12,650 legal plays scored): median {median:.2f} ms, worst {worst:.2f} ms")


if __name__ == "__main__":
    main()
