"""Per-call time of detect_pattern, get_winner and find_matching_pattern through Python.

    .venv/bin/python tools/bench_cardrules.py [seconds per case]   (default: 0.5)

The inputs are those of build/tools/bench/card_rules_bench (trumps clubs, trump rank 7): one
lead of each kind, the four-play trick it opens, and a follow from a full 25-card hand. The
difference to the C++ figures is the cost of converting cards at the edge.
"""
import os
import sys
import timeit

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [ROOT, os.path.join(ROOT, "tests")]

from QuorvCode import cardrules as cr  # noqa: E402
from cardrules.notation import cards  # noqa: E402

LEADS = [
    ("single", "K♥", ["A♥", "2♣", "Q♥"]),
    ("pair", "K♥ K♥", ["A♥ A♥", "9♣ 9♣", "Q♥ J♥"]),
    ("tractor", "10♥ 10♥ 9♥ 9♥", ["Q♥ Q♥ J♥ J♥", "A♥ K♥ 6♥ 2♥", "5♣ 5♣ 4♣ 4♣"]),
    ("flush", "K♥ 10♥ 10♥ 5♥ 4♥", ["A♥ Q♥ Q♥ 8♥ 6♥", "3♣ 3♣ 2♣ 6♣ 8♣", "J♥ 9♥ 3♥ 2♥ 2♥"]),
]
FULL_HAND = cards("RJ BJ 7♣ 7♠ A♣ K♣ 9♣ 9♣ 4♣ A♥ Q♥ Q♥ J♥ J♥ 8♥ 6♥ 2♥ K♠ 10♠ 10♠ 5♠ 3♠ A♦ 9♦ 4♦")
TRUMPS = {"trump_suit": "♣", "trump_rank": "7"}


def per_call_seconds(call, budget):
    """The best of five runs, each about a fifth of the budget long."""
    number, elapsed = timeit.Timer(call).autorange()
    number = max(1, int(number * budget / 5 / elapsed))
    return min(timeit.repeat(call, number=number, repeat=5)) / number


def cases():
    for name, lead_text, responses in LEADS:
        lead = cards(lead_text)
        trick = [(0, lead)] + [(seat, cards(text)) for seat, text in enumerate(responses, start=1)]
        yield f"detect_pattern/{name}", lambda lead=lead: cr.detect_pattern(lead, **TRUMPS)
        yield f"get_winner/{name}_trick_of_4", lambda trick=trick: cr.get_winner(trick, **TRUMPS)
        yield (f"find_matching_pattern/{name}_from_25",
               lambda lead=lead: cr.find_matching_pattern(FULL_HAND, lead, **TRUMPS))


def main():
    budget = float(sys.argv[1]) if len(sys.argv) > 1 else 0.5
    print(f"{os.cpu_count()} cores; per call, best of 5")
    for name, call in cases():
        print(f"{name:<40} {per_call_seconds(call, budget) * 1e6:10.3f} µs")


if __name__ == "__main__":
    main()
