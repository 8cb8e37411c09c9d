"""bind_debounced_once: one run per burst, arguments in order, the last property value kept."""
import time

import pytest


@pytest.fixture
def quietbind(kivy_window):
    from QuorvCode import quietbind
    return quietbind


@pytest.fixture
def bind(quietbind, clock, monkeypatch):
    """The binding, measuring its intervals on the stepped clock that also runs Kivy's."""
    monkeypatch.setattr(quietbind, "_clock", lambda: clock.now)
    return quietbind.bind_debounced_once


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


def test_extra_keywords_reach_the_handler_at_every_run(bind, clock):
    from kivy.uix.button import Button
    button = Button()
    calls = []
    bind(button, "on_release", lambda *args, **keywords: calls.append((args, keywords)), 0.5, suit_ind=4)
    button.dispatch("on_release")
    clock.step(0.5)
    button.dispatch("on_release")
    assert calls == [((button,), {"suit_ind": 4})] * 2


def test_second_press_inside_the_interval_is_dropped(bind, clock):
    from kivy.uix.button import Button
    button = Button()
    calls, handler = recorder()
    bind(button, "on_press", handler, 5)
    for _ in range(3):
        button.dispatch("on_press")
    clock.step(10)  # a dropped press is not replayed later
    assert calls == [(button,)]


@pytest.mark.parametrize("waited, runs", [(4.99, 1), (5.0, 2), (7.5, 2)])
def test_press_after_the_interval_runs_again(bind, clock, waited, runs):
    from kivy.uix.button import Button
    button = Button()
    calls, handler = recorder()
    bind(button, "on_press", handler, 5)
    button.dispatch("on_press")
    clock.step(waited)
    button.dispatch("on_press")
    assert len(calls) == runs


def test_the_interval_counts_from_the_last_run_not_the_last_press(bind, clock):
    from kivy.uix.button import Button
    button = Button()
    calls, handler = recorder()
    bind(button, "on_press", handler, 2.0)
    for _ in range(3):  # presses at 0, 1.5 and 3.0 s: the one at 1.5 is dropped
        button.dispatch("on_press")
        clock.step(1.5)
    assert len(calls) == 2


def test_steady_clock_by_default(quietbind, kivy_window):
    from kivy.uix.button import Button
    assert quietbind._clock is None
    button = Button()
    calls, handler = recorder()
    quietbind.bind_debounced_once(button, "on_press", handler, 0.05)
    button.dispatch("on_press")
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
    clock.step(1.9)
    assert calls == [(spinner, "a")]
    clock.step(0.15)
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
