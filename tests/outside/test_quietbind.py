"""bind_debounced_once: one run per burst, arguments in order, the last property value kept."""
import time

import pytest


@pytest.fixture
def bind(kivy_window):
    from QuorvCode.quietbind import bind_debounced_once
    return bind_debounced_once


def recorder():
    calls = []
    return calls, lambda *args: calls.append(args)


def test_event_arguments_come_first_then_the_extras(bind):
    from kivy.uix.button import Button
    button = Button()
    calls, handler = recorder()
    bind(button, "on_release", handler, 0.5, "CHN", 7)
    button.dispatch("on_release")
    assert calls == [(button, "CHN", 7)]


def test_second_press_inside_the_interval_is_dropped(bind, clock):
    from kivy.uix.button import Button
    button = Button()
    calls, handler = recorder()
    bind(button, "on_press", handler, 5)
    for _ in range(3):
        button.dispatch("on_press")
    clock.step(10)  # a dropped press is not replayed later
    assert calls == [(button,)]


def test_press_after_the_interval_runs_again(bind):
    from kivy.uix.button import Button
    button = Button()
    calls, handler = recorder()
    bind(button, "on_press", handler, 0.05)
    button.dispatch("on_press")
    time.sleep(0.08)
    button.dispatch("on_press")
    assert len(calls) == 2


def test_property_binding_delivers_widget_and_value(bind):
    from kivy.uix.spinner import Spinner
    spinner = Spinner(values=["a", "b"])
    calls, handler = recorder()
    bind(spinner, "text", handler, 0.5, "extra")
    spinner.text = "b"
    assert calls == [(spinner, "b", "extra")]


def test_last_property_value_inside_the_interval_is_delivered_after_it(bind, clock):
    from kivy.uix.spinner import Spinner
    spinner = Spinner(values=["a", "b", "c"])
    calls, handler = recorder()
    bind(spinner, "text", handler, 2.0)
    spinner.text = "a"
    spinner.text = "b"
    spinner.text = "c"
    assert calls == [(spinner, "a")]
    clock.step(2.5)
    assert calls == [(spinner, "a"), (spinner, "c")]
    assert calls[-1][1] == spinner.text


def test_value_that_returns_to_the_delivered_one_runs_once(bind, clock):
    from kivy.uix.spinner import Spinner
    spinner = Spinner(values=["a", "b"])
    calls, handler = recorder()
    bind(spinner, "text", handler, 2.0)
    spinner.text = "a"
    spinner.text = "b"
    spinner.text = "a"
    clock.step(2.5)
    assert calls == [(spinner, "a")]


def test_binding_does_not_keep_the_widget_alive(bind, kivy_window):
    from kivy.uix.button import Button
    from support.kivy_env import collected

    class Owner:
        def __init__(self):
            self.button = Button()
            bind(self.button, "on_release", self.pressed, 1.0)

        def pressed(self, *args):
            pass

    assert collected(lambda: Owner().button)
