"""A large popup is built and laid out in the frame that asks for it, and drawn from the next
one: its build and its first drawing never fall in one frame."""
import pytest
from kivy.clock import Clock

from quorvan.popup_desk import assert_shown_at_the_next_frame, built_popups  # noqa: F401


@pytest.mark.parametrize("opener", ["open_settings_popup", "open_help_popup"])
def test_the_popup_is_laid_out_in_the_frame_that_builds_it_and_shown_at_the_next(quorvan, desk, built_popups, opener):
    Clock.schedule_once(lambda dt: getattr(quorvan, opener)(None), 0)  # pressed in a frame, as a button is
    assert_shown_at_the_next_frame(desk, built_popups)
