"""A background ticker that shows whether other Python threads run while a call blocks."""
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
