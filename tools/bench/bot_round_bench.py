"""Times whole headless rounds and single bot decisions through the Python interface, logging off,
and traces seeded rounds with debug logging on, so two builds can be compared play for play.

Run from the checkout after `make build` (taskset keeps it on one core):
    taskset -c 0 .venv/bin/python tools/bench/bot_round_bench.py [--rounds N]
Side by side with another build of the same interpreter (a second worktree), in one run on the
same seeds, each figure measured in turn in a fresh process for each build:
    taskset -c 0 .venv/bin/python tools/bench/bot_round_bench.py --against /path/to/other/checkout
The trace (every debug line of `--trace-rounds` seeded rounds played natively and turn by turn,
and the players' attributes after each round) must be identical for both builds.
"""
import argparse
import gc
import hashlib
import json
import logging
import os
import random
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.normpath(os.path.join(HERE, "..", ".."))


def load_cardrules(checkout):
    sys.path.insert(0, checkout)
    from QuorvCode import cardrules
    if not os.path.abspath(cardrules.__file__).startswith(os.path.abspath(checkout) + os.sep):
        raise SystemExit(f"cardrules came from {cardrules.__file__}, not from {checkout}")
    return cardrules


# ---- figures -----------------------------------------------------------------------------------

def rounds_per_second(cardrules, rounds, passes=3):
    best = None
    for _ in range(passes):
        start = time.perf_counter()
        for seed in range(rounds):
            random.seed(seed)
            cardrules.play_game(1)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return rounds / best


def decisions_in_rounds(cardrules, rounds):
    """Every decision of seeded rounds, timed (a subclass: the round then asks `play` each turn)."""
    leads, follows = [], []

    class TimedBot(cardrules.RuleBasedBot):
        def play(self, trick):
            start = time.perf_counter()
            chosen = super().play(trick)
            (follows if trick else leads).append(
                (time.perf_counter() - start, len(self.hand), len(trick), len(trick[0][1]) if trick else 0))
            return chosen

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
    return leads, follows


def decision_summary(samples):
    times = [s[0] * 1000 for s in samples]
    worst = max(samples)
    return {"count": len(times), "median_ms": statistics.median(times), "worst_ms": worst[0] * 1000,
            "worst_hand": worst[1], "worst_trick_plays": worst[2], "worst_lead_cards": worst[3]}


def constructed_worst(cardrules, repeats=20):
    """A trump tractor against 25 cards without trumps: all 12,650 plays of four are legal and scored."""
    bot = cardrules.RuleBasedBot(1, "♥", "7")
    bot.hand = [(rank, suit) for suit in "♠♣" for rank in "2 3 4 5 6 8 9 10 J Q K A".split()] + [("2", "♦")]
    trick = [(0, [("9", "♥"), ("9", "♥"), ("8", "♥"), ("8", "♥")])]
    times = []
    gc.disable()
    try:
        for _ in range(repeats):
            start = time.perf_counter()
            bot.play(trick)
            times.append(time.perf_counter() - start)
    finally:
        gc.enable()
    return {"median_ms": statistics.median(times) * 1000, "worst_ms": max(times) * 1000}


def measure(cardrules, rounds):
    logging.getLogger("quorvan").setLevel(logging.CRITICAL)  # the fallback's error lines are not what we time
    leads, follows = decisions_in_rounds(cardrules, rounds)
    return {
        "rounds_per_second": rounds_per_second(cardrules, rounds),
        "lead": decision_summary(leads),
        "follow": decision_summary(follows),
        "constructed_worst": constructed_worst(cardrules),
    }


# ---- trace -------------------------------------------------------------------------------------

class Recorder(logging.Handler):
    def __init__(self):
        super().__init__(logging.DEBUG)
        self.lines = []

    def emit(self, record):
        self.lines.append(f"{record.levelname} {record.getMessage()}")


def player_state(player):
    state = {name: value for name, value in vars(player).items() if name != "_evaluator"}
    text = repr(sorted(state.items()))
    evaluator = vars(player).get("_evaluator")
    if evaluator is not None:
        others = {name: value for name, value in vars(evaluator).items() if name != "bot"}
        text += f" evaluator of itself: {evaluator.bot is player}, {sorted(others.items())!r}"
    return text


def trace(cardrules, rounds):
    """Debug lines and the players after each round: native rounds, then the same seeds turn by turn."""
    logger = logging.getLogger("quorvan")
    recorder = Recorder()
    logger.addHandler(recorder)
    logger.setLevel(logging.DEBUG)
    original_round = cardrules.simulate_round
    original_bot = cardrules.RuleBasedBot

    class TurnByTurnBot(cardrules.RuleBasedBot):
        """A subclass: the round loop calls its `play` each turn."""

    def recorded_round(bots, *args):
        score = original_round(bots, *args)
        recorder.lines.extend(f"STATE {player_state(bot)}" for bot in bots)
        return score

    cardrules.simulate_round = recorded_round
    try:
        for bot_class in (original_bot, TurnByTurnBot):
            cardrules.RuleBasedBot = bot_class
            for seed in range(rounds):
                recorder.lines.append(f"SEED {seed} {bot_class.__name__}")
                random.seed(seed)
                cardrules.play_game(1)
                recorder.lines.append(f"RANDOM {random.random()!r}")
    finally:
        cardrules.simulate_round = original_round
        cardrules.RuleBasedBot = original_bot
        logger.removeHandler(recorder)
    return recorder.lines


# ---- side by side ------------------------------------------------------------------------------

def child(checkout, task, rounds, out):
    cardrules = load_cardrules(checkout)
    if task == "measure":
        result = measure(cardrules, rounds)
    else:
        lines = trace(cardrules, rounds)
        with open(out, "w", encoding="utf-8") as stream:
            stream.write("\n".join(lines) + "\n")
        result = {"lines": len(lines), "sha256": hashlib.sha256("\n".join(lines).encode()).hexdigest()}
    print(json.dumps(result))


def run_child(checkout, task, rounds, out=""):
    command = [sys.executable, os.path.abspath(__file__), "--child", task, "--checkout", checkout,
               "--rounds", str(rounds), "--out", out]
    done = subprocess.run(command, check=True, capture_output=True, text=True)
    return json.loads(done.stdout.strip().splitlines()[-1])


def first_difference(path_a, path_b):
    with open(path_a, encoding="utf-8") as a, open(path_b, encoding="utf-8") as b:
        for number, (line_a, line_b) in enumerate(zip(a, b), start=1):
            if line_a != line_b:
                return number, line_a.rstrip("\n"), line_b.rstrip("\n")
    return None


def best_of(results, key_path, pick):
    values = []
    for result in results:
        value = result
        for key in key_path:
            value = value[key]
        values.append(value)
    return pick(values)


def report(builds, measured):
    rows = [
        ("rounds per second", ("rounds_per_second",), max, "{:.0f}"),
        ("lead median ms", ("lead", "median_ms"), min, "{:.4f}"),
        ("lead worst ms", ("lead", "worst_ms"), min, "{:.3f}"),
        ("follow median ms", ("follow", "median_ms"), min, "{:.4f}"),
        ("follow worst ms", ("follow", "worst_ms"), min, "{:.3f}"),
        ("constructed worst median ms", ("constructed_worst", "median_ms"), min, "{:.2f}"),
        ("constructed worst, worst ms", ("constructed_worst", "worst_ms"), min, "{:.2f}"),
    ]
    width = max(len(name) for name, *_ in rows)
    print(f"{'':{width}}  " + "  ".join(f"{name:>14}" for name, _ in builds))
    for name, key_path, pick, form in rows:
        cells = [form.format(best_of(measured[label], key_path, pick)) for label, _ in builds]
        print(f"{name:{width}}  " + "  ".join(f"{cell:>14}" for cell in cells))
    for label, _ in builds:
        worst = min(measured[label], key=lambda result: result["follow"]["worst_ms"])["follow"]
        print(f"{label}: worst follow in rounds: {worst['worst_hand']} cards in hand, answering "
              f"{worst['worst_trick_plays']} play(s) of {worst['worst_lead_cards']} card(s)")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=1000, help="seeded rounds per timing pass")
    parser.add_argument("--trace-rounds", type=int, default=400, help="seeded rounds traced per build")
    parser.add_argument("--against", help="another checkout, built, to measure side by side")
    parser.add_argument("--repeats", type=int, default=3, help="measuring processes per build, taken in turn")
    parser.add_argument("--out-dir", default="/tmp", help="where the traces are written")
    parser.add_argument("--child", choices=["measure", "trace"], help=argparse.SUPPRESS)
    parser.add_argument("--checkout", default=CHECKOUT, help=argparse.SUPPRESS)
    parser.add_argument("--out", default="", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        child(args.checkout, args.child, args.rounds, args.out)
        return

    affinity = os.sched_getaffinity(0) if hasattr(os, "sched_getaffinity") else None
    print(f"cores: {os.cpu_count()}, this process may run on {len(affinity) if affinity else '?'}")
    builds = [("this build", CHECKOUT)]
    if args.against:
        builds.insert(0, ("other build", os.path.abspath(args.against)))
    measured = {label: [] for label, _ in builds}
    for _ in range(args.repeats):
        for label, checkout in builds:
            measured[label].append(run_child(checkout, "measure", args.rounds))
    print(f"{args.rounds} seeded rounds per pass, best of {args.repeats} processes per build")
    report(builds, measured)

    traces = {}
    for label, checkout in builds:
        path = os.path.join(args.out_dir, f"bot_round_trace_{label.replace(' ', '_')}.txt")
        traces[label] = (path, run_child(checkout, "trace", args.trace_rounds, path))
        print(f"{label}: trace of {args.trace_rounds} seeded rounds, native and turn by turn: "
              f"{traces[label][1]['lines']} lines, sha256 {traces[label][1]['sha256'][:16]} ({path})")
    if len(builds) == 2:
        (path_a, result_a), (path_b, result_b) = traces["other build"], traces["this build"]
        if result_a["sha256"] == result_b["sha256"]:
            print("traces identical")
        else:
            print("TRACES DIFFER at line %s:\n  other: %s\n  this:  %s" % (first_difference(path_a, path_b) or
                                                                          ("(length)", "", "")))
            sys.exit(1)


if __name__ == "__main__":
    main()
