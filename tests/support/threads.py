"""Threads for tests: a ticker that shows whether others run while a call blocks, and a
runner that starts several workers at once and fails, rather than hangs, when one breaks."""
import threading
import time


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
