"""Fixtures of the table screens' tests.

build_screen
    build_screen(kind="single", signed_in=False, language="ENG") builds SinglePlayerScreen or
    MultiPlayerScreen ("multi") in that sign-in state and interface language; the module's
    state is put back after the test by the `quorvan` fixture. The avatars the screens
    queued on the image loader are handed over before the test ends, so no loading is
    left for later tests.
"""
import time

import pytest


def drain_image_loader(seconds=10.0):
    from kivy.clock import Clock
    from kivy.loader import Loader
    end = time.monotonic() + seconds
    while (Loader._q_load or Loader._q_done or Loader._client) and time.monotonic() < end:
        time.sleep(0.005)
        Clock.tick()


@pytest.fixture
def build_screen(quorvan, kivy_window):
    def build(kind="single", *, signed_in=False, language="ENG"):
        if language != quorvan.language:
            quorvan.set_gui_language(language, True)
            quorvan.language = language
        quorvan.IS_LOGGED_IN = signed_in
        cls = quorvan.SinglePlayerScreen if kind == "single" else quorvan.MultiPlayerScreen
        return cls(name="single_player" if kind == "single" else "multi_player")
    yield build
    drain_image_loader()
