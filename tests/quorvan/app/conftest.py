"""Fixtures of the application class's tests."""
import functools
import threading

import pytest


class FakeSound:
    """A loaded sound: what the application sets and calls on it goes to `events`."""

    def __init__(self, path, events):
        self.path, self.events = path, events
        self.loop, self.volume = False, 1.0

    def play(self):
        self.events.append(("play", self.path))

    def stop(self):
        self.events.append(("stop", self.path))

    def unload(self):
        self.events.append(("unload", self.path))


class FakeSoundLoader:
    """SoundLoader.load: a FakeSound for every path, none for the paths in `undecodable`."""

    def __init__(self):
        self.events = []
        self.undecodable = set()

    def load(self, filename):
        self.events.append(("load", filename))
        return None if filename in self.undecodable else FakeSound(filename, self.events)


@pytest.fixture
def sound_loader(quorvan, monkeypatch):
    loader = FakeSoundLoader()
    monkeypatch.setattr(quorvan, "SoundLoader", loader)
    return loader


@pytest.fixture
def app(quorvan, kivy_window):
    """A TabloraApp that is not run. After the test its start-up thread has ended, nothing it
    handed to the clock is left, and the window has its size and colour back."""
    from kivy.app import App
    from kivy.clock import Clock
    size, colour = kivy_window.size, kivy_window.clearcolor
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
