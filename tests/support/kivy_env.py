"""Kivy fixtures: the window, and a clock that tests step instead of waiting."""
import gc
import sys
import threading
import time

import pytest

from support import frame_gaps


class SteppedClock:
    """Drives Kivy's Clock on a fake time line: step(seconds) advances it and runs one frame."""

    def __init__(self, clock):
        # kivy.clock.Clock is a context proxy; patch the clock object behind it.
        self._clock = object.__getattribute__(clock, "_obj")
        self._saved_fps = self._clock._max_fps
        self.now = self._clock.time()
        self._clock.time = lambda: self.now
        self._clock._max_fps = 0
        self._clock.schedule_once = self._noting_posts(type(self._clock).schedule_once.__get__(self._clock))
        self.frame()

    @staticmethod
    def _noting_posts(schedule_once):
        """Clock.schedule_once, which wakes the test's wait between frames when another thread
        posts to the UI thread."""
        def schedule(callback, timeout=0):
            event = schedule_once(callback, timeout)
            if threading.current_thread() is not threading.main_thread():
                frame_gaps.note()
            return event
        return schedule

    def restore(self):
        """Hands the clock back. Time never runs backwards: when the steps went past the real
        time, the clock goes on from the stepped time, so events scheduled on it (repeating
        ones too, such as the image loader's) keep their places instead of waiting for the
        real time to catch up."""
        del self._clock.time
        del self._clock.schedule_once
        self._clock._max_fps = self._saved_fps
        ahead = self.now - self._clock.time()
        if ahead > 0:
            real = type(self._clock).time
            self._clock.time = lambda: real() + ahead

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


def step_until(clock, condition, seconds=5.0):
    """Steps the stepped clock while another thread works in real time, until `condition()`
    holds; fails after `seconds` of real time."""
    end = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < end, "timed out"
        frame_gaps.wait(0.005)
        clock.step(0.02)


def ui_thread_answers(clock):
    """True when a call posted to the UI thread runs within the next frames of the stepped clock."""
    from kivy.clock import Clock
    answered = []
    Clock.schedule_once(answered.append, 0)
    clock.step(0.05, frames=3)
    return bool(answered)


def finish_fill(clock, owner, frames=200):
    """Steps the stepped clock, a frame at a time, until the list `owner` (a panel) fills has
    all its rows: they come a slice per frame, once the calls that load them (on workers) have
    answered. Returns the owner."""
    from support.threads import finish_background_calls
    finish_background_calls(clock.step)
    for _ in range(frames):
        fill = getattr(owner, "_fill", None)
        if fill is None or fill.stopped:
            return owner
        clock.step()
    raise AssertionError(f"the fill did not end in {frames} frames")


@pytest.fixture(scope="session")
def kivy_window():
    from kivy.base import EventLoop
    EventLoop.ensure_window()
    return EventLoop.window


def close_popups(window):
    """Closes every popup and drop-down left open on the window."""
    from kivy.uix.dropdown import DropDown
    from kivy.uix.modalview import ModalView
    for child in list(window.children):
        if isinstance(child, ModalView):
            child.dismiss(animation=False)
        elif isinstance(child, DropDown):
            window.remove_widget(child)


@pytest.fixture(autouse=True)
def no_popup_outlives_its_test():
    """The window is shared by every test of a worker: a drop-down one test leaves open would
    take the next test's presses, and be found among its popups."""
    yield
    base = sys.modules.get("kivy.base")
    if base is not None and base.EventLoop.window is not None:
        close_popups(base.EventLoop.window)


@pytest.fixture
def on_window(kivy_window):
    """on_window(widget) lays a widget on the window until the test ends, and returns it."""
    added = []

    def lay(widget):
        kivy_window.add_widget(widget)
        added.append(widget)
        return widget

    yield lay
    for widget in added:
        kivy_window.remove_widget(widget)


def tap(widget):
    """A touch pressed and released at the middle of `widget` (in window coordinates)."""
    from kivy.tests.common import UnitTestTouch
    touch = UnitTestTouch(*widget.to_window(*widget.center))
    touch.touch_down()
    touch.touch_up()


@pytest.fixture(scope="session")
def package_fonts(kivy_window):
    """The package's fonts found by their file names, as the application's start-up arranges."""
    import os

    from kivy.resources import resource_add_path

    import QuorvCode
    resource_add_path(os.path.join(os.path.dirname(QuorvCode.__file__), "fonts"))


@pytest.fixture
def clock(kivy_window):
    from kivy.clock import Clock
    stepped = SteppedClock(Clock)
    yield stepped
    stepped.frame()
    stepped.restore()


def image_loader_work():
    """What Kivy's image loader and RobustImage's downloads still hold, by name; empty when idle."""
    from kivy.loader import Loader
    work = {}
    # Not Loader._client: a load that raised in a worker (an unreadable file) leaves its client
    # there for good.
    if Loader._q_load:
        work["queued loads"] = [entry["filename"] for entry in Loader._q_load]
    if Loader._q_done:
        work["loads to hand over"] = [entry[0] for entry in Loader._q_done]
    if Loader.pool is not None and Loader.pool.tasks.unfinished_tasks:
        work["loader tasks"] = Loader.pool.tasks.unfinished_tasks
    widgetset = sys.modules.get("QuorvCode.widgetset")
    if widgetset is not None and widgetset.RobustImage._downloads:
        work["downloads"] = {source: len(images) for source, images in widgetset.RobustImage._downloads.items()}
    return work


def drain_image_loader(seconds=10.0, frame=None):
    """Hands over every picture downloading or queued on Kivy's image loader, so none is left for
    later tests; fails, naming what is left, when that takes more than `seconds`. `frame()` runs
    one frame: Clock.tick by default, a stepped clock's step while one is in place."""
    from kivy.clock import Clock
    frame = frame or Clock.tick
    end = time.monotonic() + seconds
    while image_loader_work():
        assert time.monotonic() < end, f"the image loader is still busy after {seconds} s: {image_loader_work()}"
        frame_gaps.wait(0.005)
        frame()


def let_go_of_the_last_text_input():
    """Kivy's TextInput keeps the arguments of the last call of its viewport trigger in the class,
    so the input that called it last stays referenced; a fresh input takes its place."""
    from kivy.uix.textinput import TextInput
    TextInput()._adjust_viewport(0, 0)


def collected(make):
    """True when the object made by `make()` is freed once dropped (after a warm-up object)."""
    import weakref
    make()  # the first widget after Kivy starts can stay referenced by the clock
    gc.collect()
    ref = weakref.ref(make())
    for _ in range(3):
        gc.collect()
    return ref() is None


def when(condition, then):
    """In a running application: then() once condition() holds, checked every frame."""
    from kivy.clock import Clock

    def poll(dt):
        if not condition():
            return True
        then()
        return False
    Clock.schedule_interval(poll, 0)
