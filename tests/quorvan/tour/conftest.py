"""Fixtures of the tour's tests.

stage
    The window as the application lays it: beneath everything a `floor` widget that records
    the touches reaching it (the screens below the tour), and above it a root layout of the
    window's size holding the tour's overlay as its last child, hidden. The stepped clock
    drives Kivy and the buttons' debouncing. stage.tap(x, y) presses and releases a real touch
    at a window position; stage.shows lists every show_step call the overlay receives as
    (rect, text, is_last, location).
"""
import pytest
from kivy.tests.common import UnitTestTouch
from kivy.uix.floatlayout import FloatLayout
from kivy.uix.widget import Widget


class Floor(Widget):
    def __init__(self, **kwargs):
        super().__init__(**kwargs)
        self.touched = []

    def on_touch_down(self, touch):
        self.touched.append(touch.pos)
        return True


class Stage:
    def __init__(self, quorvan, clock, window):
        self.quorvan = quorvan
        self.clock = clock
        self.window = window
        self.floor = Floor(size=window.size)
        self.root = FloatLayout(size=window.size)
        self.overlay = quorvan.TourOverlay(language="ENG")
        self.root.add_widget(self.overlay)
        self.overlay.hide()
        window.add_widget(self.floor)
        window.add_widget(self.root)
        self.shows = []
        real_show = self.overlay.show_step

        def recording_show(rect, text, **named):
            self.shows.append((tuple(rect), text, named.get("is_last", False), named.get("location", "bottom")))
            real_show(rect, text, **named)
        self.overlay.show_step = recording_show
        clock.step(0, frames=2)

    def tap(self, x, y):
        touch = UnitTestTouch(x, y)
        touch.touch_down()
        touch.touch_up()

    def tap_widget(self, widget):
        self.tap(*widget.to_window(*widget.center))

    def run(self, seconds, fps=60):
        self.clock.run_for(seconds, fps)

    def close(self):
        self.overlay.hide()
        self.window.remove_widget(self.root)
        self.window.remove_widget(self.floor)


@pytest.fixture
def stage(quorvan, clock, kivy_window, package_fonts, monkeypatch):
    from QuorvCode import quietbind
    monkeypatch.setattr(quietbind, "_clock", lambda: clock.now)
    made = Stage(quorvan, clock, kivy_window)
    yield made
    made.close()
