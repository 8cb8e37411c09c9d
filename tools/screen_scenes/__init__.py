"""The scenes tools/render_screens.py renders, one module per area of the application."""
import time
from dataclasses import dataclass
from typing import Callable


def run_frames(seconds):
    """Runs the application's frames for `seconds` of the clock's time, then waits until as much
    real time has passed, for what the window system sends meanwhile (a resize's own events),
    which two more frames take in."""
    from kivy.base import EventLoop
    from kivy.clock import Clock
    real_end, end = time.monotonic() + seconds, Clock.get_time() + seconds
    while Clock.get_time() < end:
        EventLoop.idle()
    time.sleep(max(0.0, real_end - time.monotonic()))
    for _ in range(2):
        EventLoop.idle()


def resize_away_and_back():
    """Resizes the window to another shape and back, as a user dragging its corner would, with
    the frames of each size run, so that what the scene shows was placed again at its size."""
    from kivy.core.window import Window
    width, height = Window.size
    Window.size = (int(width * 0.6), int(height * 0.7))
    run_frames(1.0)  # the window system's own resize events come in later
    Window.size = (width, height)
    run_frames(1.0)


def wait_for_answers():
    """Runs frames until the server calls made so far have answered on their workers and their
    answers are shown."""
    from kivy.base import EventLoop

    from support.threads import finish_background_calls
    finish_background_calls(EventLoop.idle)


def single_player_table(quorvan):
    return quorvan.SinglePlayerScreen(name="single_player")


def nothing_over_the_table(quorvan):
    pass


@dataclass
class Scene:
    name: str
    show: Callable = nothing_over_the_table  # show(quorvan): opens what the picture shows
    table: Callable = single_player_table  # table(quorvan): the table screen beneath, built anew
    after: Callable = nothing_over_the_table  # after(quorvan): puts back what show changed for later scenes
    answered: bool = True  # the picture waits for the server calls show started (false: their loading state)
