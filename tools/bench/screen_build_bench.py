"""Times the construction of the table screens, as the start-up and the first online table do it.

Run from the checkout after `make build`, under Xvfb when there is no display:
    .venv/bin/python tools/bench/screen_build_bench.py [screens per kind]   (default: 20)

Prints the first build (pictures read from disk) and the median and slowest of the later ones
for each screen. The single-player screen should be built in under 150 ms.
"""
import os
import statistics
import sys
import tempfile
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path[:0] = [ROOT, os.path.join(ROOT, "tests")]

from support.display import headless_environment, stop_display  # noqa: E402

headless_environment()
os.environ["HOME"] = tempfile.mkdtemp(prefix="quorv-bench-home-")
os.environ["XDG_DATA_HOME"] = os.path.join(os.environ["HOME"], ".local", "share")
os.environ.pop("QUORVAN_WEB_BASE", None)

from kivy.base import EventLoop  # noqa: E402

from QuorvCode import quorvan  # noqa: E402

TARGET_MS = 150


def build_times(cls, count):
    times = []
    for _ in range(count):
        start = time.perf_counter()
        screen = cls(name="bench")
        times.append((time.perf_counter() - start) * 1000)
        del screen
        EventLoop.idle()  # the image loader hands over between builds, as frames would
    return times


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 20
    EventLoop.ensure_window()
    quorvan.logger.disabled = True  # the unbound-button warnings are not what is measured
    worst = 0.0
    for cls in (quorvan.SinglePlayerScreen, quorvan.MultiPlayerScreen):
        first, *later = build_times(cls, count + 1)
        print(f"{cls.__name__}: first {first:.1f} ms, then median {statistics.median(later):.1f} ms,"
              f" slowest {max(later):.1f} ms over {count}")
        if cls is quorvan.SinglePlayerScreen:
            worst = max(first, *later)
    print(f"single-player screen within {TARGET_MS} ms: {'yes' if worst < TARGET_MS else 'NO'}")
    stop_display()


if __name__ == "__main__":
    main()
