"""Threads for tests: a ticker that shows whether others run while a call blocks, a runner
that starts several workers at once and fails, rather than hangs, when one breaks, and a wait
for the toolkit's background calls."""
import sys
import threading
import time

from support import frame_gaps


class Ticker:
    """Counts while running on its own thread; `with Ticker() as t: ...` then read t.ticks."""

    def __init__(self):
        self.ticks = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def _run(self):
        while not self._stop.is_set():
            self.ticks += 1
            time.sleep(0.001)

    def __enter__(self):
        self._thread.start()
        return self

    def __exit__(self, *exc):
        self._stop.set()
        self._thread.join()


def run_in_threads(work, count, timeout=60.0):
    """Runs work(index) on `count` threads released together; returns the results by index.

    A worker that raises makes this raise AssertionError from the first such error; a worker
    still running after `timeout` seconds makes it fail instead of waiting on."""
    results = [None] * count
    errors = []
    start = threading.Barrier(count)

    def run(index):
        try:
            start.wait(timeout)
            results[index] = work(index)
        except BaseException as error:  # noqa: B036 - reported to the test below
            errors.append((index, error))

    threads = [threading.Thread(target=run, args=(index,), daemon=True) for index in range(count)]
    for thread in threads:
        thread.start()
    deadline = time.monotonic() + timeout
    for thread in threads:
        thread.join(max(0.0, deadline - time.monotonic()))
    running = sum(thread.is_alive() for thread in threads)
    if running:
        raise AssertionError(f"{running} of {count} threads still running after {timeout} s")
    if errors:
        index, error = errors[0]
        raise AssertionError(f"thread {index} of {count} raised {error!r}") from error
    return results


# How long the waits below give the workers in real time: each ends as soon as its state holds,
# and a machine loaded three times over can take this long for a reset's pulse and its calls.
_WORKERS_DEADLINE = 30.0


def background_calls():
    """The workers of the toolkit's background calls (src/toolkit/background_call.hpp) still running."""
    return [thread for thread in threading.enumerate() if thread.name.startswith("background ")]


# The threads that deliver a socket manager's messages (src/outside/sockethub/managers.cpp).
_SOCKET_DELIVERIES = ("presence-socket", "table-socket")


def socket_deliveries(api_client):
    """The delivery threads still running of the socket managers on `api_client` (a manager
    is the first argument of its delivery thread)."""
    return [thread for thread in threading.enumerate() if thread.name in _SOCKET_DELIVERIES
            and getattr(next(iter(getattr(thread, "_args", ())), None), "api_client", None) is api_client]


def finish_background_calls(frame, seconds=_WORKERS_DEADLINE):
    """Runs frame() (one frame of the UI thread) until no background call runs and what the
    calls posted has been shown there; a call that a delivery starts is waited for too. Fails
    after `seconds` of real time."""
    deadline = time.monotonic() + seconds
    while True:
        while background_calls():
            assert time.monotonic() < deadline, f"background calls still running: {background_calls()}"
            frame_gaps.wait(0.002)
            frame()
        frame()
        # A call that a delivery started may have answered already, its outcome not yet shown.
        if not background_calls() and not outcomes_waiting():
            return


def wait_for_background_calls(seconds=_WORKERS_DEADLINE):
    """Waits, running no frame, until no background call runs: their outcomes wait for the next
    frame of the UI thread."""
    deadline = time.monotonic() + seconds
    while background_calls():
        assert time.monotonic() < deadline, f"background calls still running: {background_calls()}"
        frame_gaps.wait(0.002)


# What a background call posts to the UI thread: its outcome, or that it was dropped.
HAND_OVERS = ("deliver_background_outcome", "background_call_dropped")


def outcomes_waiting():
    """The clock events that will show the outcome of a background call at the next frame."""
    from kivy.clock import Clock
    waiting = []
    for event in Clock.get_events():
        posted = getattr(event.get_callback(), "args", ())
        if posted and getattr(getattr(posted[0], "func", None), "__name__", None) in HAND_OVERS:
            waiting.append(event)
    return waiting


def abandon_background_calls(seconds=_WORKERS_DEADLINE):
    """At a test's end: waits for the background calls to end, then drops the outcomes they
    posted that no frame has shown yet, so none reaches the next test's widgets."""
    wait_for_background_calls(seconds)
    for event in outcomes_waiting():
        event.cancel()
    _forget_picture_fetches()


def _forget_picture_fetches():
    """RobustImage keeps, for every image of the process, the pictures being fetched until their
    outcome is shown. Once no call runs, what it still holds waited for an outcome dropped above
    (or was queued behind one): it would wait for good, and every later image of that picture
    with it."""
    widgetset = sys.modules.get("QuorvCode.widgetset")
    if widgetset is not None:
        widgetset.RobustImage._downloads.clear()
        widgetset.RobustImage._queued_downloads.clear()


def finish_round_resets(quorvan, frame, seconds=_WORKERS_DEADLINE):
    """Runs frame() until no round reset is pending (asked for, or what follows it not yet run:
    a table switch, a New) and what the workers posted has been shown. Fails after `seconds`."""
    deadline = time.monotonic() + seconds
    while True:
        finish_background_calls(frame, seconds)
        if not quorvan._round_control.round_resets_pending():
            return
        assert time.monotonic() < deadline, "round resets still pending"
        frame()
