"""Fixtures of the table screens' tests.

build_screen
    build_screen(kind="single", signed_in=False, language="ENG") builds SinglePlayerScreen or
    MultiPlayerScreen ("multi") in that sign-in state and interface language; the module's
    state is put back after the test by the `quorvan` fixture. The avatars the screens
    queued on the image loader are handed over before the test ends, so no loading is
    left for later tests.
"""
import pytest

from support.kivy_env import drain_image_loader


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
