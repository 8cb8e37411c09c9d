"""Answers a stand-in server keeps back, as a slow server would: held(path) holds that path's
answers until the returned event is set. Each hold lets go by itself after BACKSTOP seconds,
so a call that waits on the UI thread cannot hang the test, and all let go at its end."""
import threading
import time

BACKSTOP = 3.0


class HeldAnswers:
    """`server` is anything with hold(method, path): the game server (paths under its API) or its
    HTTP stand-in (the site's own paths)."""

    def __init__(self, server):
        self.server = server
        self.gates = []

    def __call__(self, path, method="GET"):
        gate = self.server.hold(method, path)
        backstop = threading.Timer(BACKSTOP, gate.set)
        backstop.daemon = True
        backstop.start()
        self.gates.append(gate)
        return gate

    def release(self):
        for gate in self.gates:
            gate.set()


def longest_frame(clock, seconds, work=None):
    """Runs frames of 0.05 s of clock time for `seconds`, work() in the first: the longest frame
    in real seconds, as a timer on the UI thread sees a stall."""
    longest = 0.0
    for index in range(int(round(seconds / 0.05))):
        start = time.monotonic()
        if index == 0 and work is not None:
            work()
        clock.step(0.05)
        longest = max(longest, time.monotonic() - start)
    return longest


def unheld(frame_seconds):
    """True for a frame that did not wait for a held answer."""
    return frame_seconds < BACKSTOP / 3
