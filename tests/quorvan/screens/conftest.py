"""Fixtures of the table screens' tests.

build_screen
    build_screen(kind="single", signed_in=False, language="ENG") builds SinglePlayerScreen or
    MultiPlayerScreen ("multi") in that sign-in state and interface language; the module's
    state is put back after the test by the `quorvan` fixture.
"""
import pytest


@pytest.fixture
def build_screen(quorvan, kivy_window):
    def build(kind="single", *, signed_in=False, language="ENG"):
        if language != quorvan.language:
            quorvan.set_gui_language(language, True)
            quorvan.language = language
        quorvan.IS_LOGGED_IN = signed_in
        cls = quorvan.SinglePlayerScreen if kind == "single" else quorvan.MultiPlayerScreen
        return cls(name="single_player" if kind == "single" else "multi_player")
    return build
