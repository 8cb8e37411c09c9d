"""What a test leaves running in the worker's Kivy is let go of after it: its widgets are freed
with its garbage, not kept (and frozen) until a later full collection."""
import weakref

import pytest

from support.leftovers import free_what_tests_left


def _slide_between_screens(window, clock):
    """A screen manager left in the middle of its slide to another screen, as a test that ends
    just after a screen switch leaves it."""
    from kivy.uix.screenmanager import Screen, ScreenManager, SlideTransition
    manager = ScreenManager(transition=SlideTransition(duration=0.4))
    for name in ("single", "multi"):
        manager.add_widget(Screen(name=name))
    window.add_widget(manager)
    manager.current = "multi"
    clock.step(0.1)
    window.remove_widget(manager)
    return manager


def _fade_then_grow(window, clock):
    """A label left in the middle of a sequence of two animations."""
    from kivy.animation import Animation
    from kivy.uix.label import Label
    label = Label(text="dealing")
    window.add_widget(label)
    (Animation(opacity=0.2, duration=1.0) + Animation(font_size=40, duration=1.0)).start(label)
    clock.step(0.3)
    window.remove_widget(label)
    return label


@pytest.mark.parametrize("left_running", [_slide_between_screens, _fade_then_grow])
def test_a_widget_left_in_the_middle_of_an_animation_is_freed_after_the_test(kivy_window, clock, left_running):
    from kivy.animation import Animation
    widget = weakref.ref(left_running(kivy_window, clock))
    free_what_tests_left()
    assert widget() is None
    assert not Animation._instances
