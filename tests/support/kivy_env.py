"""Kivy fixtures: the window, and a clock that tests step instead of waiting."""
import gc

import pytest


class SteppedClock:
    """Drives Kivy's Clock on a fake time line: step(seconds) advances it and runs one frame."""

    def __init__(self, clock):
        # kivy.clock.Clock is a context proxy; patch the clock object behind it.
        self._clock = object.__getattribute__(clock, "_obj")
        self._saved_fps = self._clock._max_fps
        self.now = self._clock.time()
        self._clock.time = lambda: self.now
        self._clock._max_fps = 0
        self.frame()

    def restore(self):
        del self._clock.time
        self._clock._max_fps = self._saved_fps

    def frame(self):
        """One frame at the current time: clock events, then the draw-time events."""
        self._clock.tick()
        self._clock.tick_draw()

    def step(self, seconds=0.0, frames=1):
        """Advance the time by `seconds`, then run `frames` frames."""
        self.now += seconds
        for _ in range(frames):
            self.frame()

    def run_for(self, seconds, fps=60):
        """Advance `seconds` in frames of 1/fps, as a running app would."""
        frames = max(1, int(round(seconds * fps)))
        for _ in range(frames):
            self.step(seconds / frames)


@pytest.fixture(scope="session")
def kivy_window():
    from kivy.base import EventLoop
    EventLoop.ensure_window()
    return EventLoop.window


@pytest.fixture
def clock(kivy_window):
    from kivy.clock import Clock
    stepped = SteppedClock(Clock)
    yield stepped
    stepped.frame()
    stepped.restore()


def collected(make):
    """True when the object made by `make()` is freed once dropped (after a warm-up object)."""
    import weakref
    make()  # the first widget after Kivy starts can stay referenced by the clock
    gc.collect()
    ref = weakref.ref(make())
    for _ in range(3):
        gc.collect()
    return ref() is None
