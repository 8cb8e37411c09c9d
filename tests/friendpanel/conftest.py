"""The friends panel module under the test display, and a controller that records calls."""
import pytest


@pytest.fixture
def fp(kivy_window, package_fonts):
    from QuorvCode import friendpanel
    return friendpanel


class Recorder:
    """Stands in for the panel as a row's controller: records each call by name."""

    def __init__(self):
        self.calls = []

    def __getattr__(self, name):
        if name.startswith("__"):
            raise AttributeError(name)
        return lambda *args: self.calls.append((name, *args))


@pytest.fixture
def controller():
    return Recorder()


COLOURS = {"btn_bg_color": [0.2, 0.3, 0.5, 1], "btn_text_color": [1, 1, 1, 1]}
