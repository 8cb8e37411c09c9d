"""Fixtures of the widget kit tests: the module, a widget in the window, small test images."""
import pytest

from widgetset.helpers import write_png


@pytest.fixture
def ws(kivy_window):
    from QuorvCode import widgetset
    return widgetset


@pytest.fixture
def shown(kivy_window):
    """shown(widget) puts a widget into the window until the test ends."""
    added = []

    def show(widget):
        kivy_window.add_widget(widget)
        added.append(widget)
        return widget

    yield show
    for widget in added:
        kivy_window.remove_widget(widget)


@pytest.fixture
def red_png(tmp_path):
    return write_png(tmp_path / "red.png", 8, 8)
