"""Fixtures of the application class's tests."""
import functools
import threading

import pytest


@pytest.fixture
def app(quorvan, kivy_window):
    """A TabloraApp that is not run, its start-up thread's pause before the table at a twentieth
    at most (the pause scales with the rounds' pace). After the test its start-up thread has
    ended, nothing it handed to the clock is left, and the window has its size, its colour and
    the rounds their pace back."""
    from kivy.app import App
    from kivy.clock import Clock
    size, colour = kivy_window.size, kivy_window.clearcolor
    pace = quorvan._round_control.pace()
    quorvan._round_control.set_pace(min(pace, 0.05))
    application = quorvan.TabloraApp()
    started, ended = threading.Event(), threading.Event()
    initialize = application.initialize_game_screen

    def initialize_game_screen():
        started.set()
        try:
            initialize()
        finally:
            ended.set()
    application.initialize_game_screen = initialize_game_screen
    yield application
    if started.is_set():
        assert ended.wait(30), "the start-up thread did not end"
    for event in Clock.get_events():
        callback = event.get_callback()
        if isinstance(callback, functools.partial) and application in callback.args:
            event.cancel()
    App._running_app = None
    kivy_window.size, kivy_window.clearcolor = size, colour
    quorvan._round_control.set_pace(pace)
