"""Times headless rounds and single bot decisions through the Python interface.

Run from the checkout after `make build`: .venv/bin/python tools/bench/bot_round_bench.py [rounds]
"""
import logging
import os
import random
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from QuorvCode import cardrules  # noqa: E402


def timed(action, repeat):
    samples = []
    for i in range(repeat):
        start = time.perf_counter()
        action(i)
        samples.append(time.perf_counter() - start)
    return statistics.median(samples) * 1000, max(samples) * 1000


def main():
    logging.getLogger("quorvan").setLevel(logging.CRITICAL)  # the fallback's error lines are not what we time
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 100

    def one_round(i):
        random.seed(i)
        cardrules.play_game(1)

    median, worst = timed(one_round, rounds)
    print(f"headless round: median {median:.2f} ms, worst {worst:.2f} ms over {rounds} seeded rounds")

    hands = []
    for i in range(rounds):
        random.seed(i)
        hands.append(cardrules.deal_cards(cardrules.create_deck())[0])

    def lead(i):
        bot = cardrules.RuleBasedBot(0, "♥", "7")
        bot.hand = hands[i][0]
        bot.play([])

    median, worst = timed(lead, rounds)
    print(f"lead from a dealt 25-card hand: median {median:.3f} ms, worst {worst:.3f} ms")

    def follow(i):
        leader = cardrules.RuleBasedBot(0, "♥", "7")
        leader.hand = hands[i][0]
        bot = cardrules.RuleBasedBot(1, "♥", "7")
        bot.hand = hands[i][1]
        bot.play([(0, leader.play([]))])

    median, worst = timed(follow, rounds)
    print(f"lead and follow from dealt hands: median {median:.3f} ms, worst {worst:.3f} ms")


if __name__ == "__main__":
    main()
