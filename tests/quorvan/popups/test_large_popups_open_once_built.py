"""A large popup is built and laid out in the frame that asks for it, what its widgets leave for
later is done in the next one, and it is drawn from the third: its build and its first drawing
never fall in one frame."""
import pytest
from kivy.clock import Clock

from quorvan.popup_desk import assert_shown_once_built, built_popups, step_until  # noqa: F401


@pytest.mark.parametrize("opener", ["open_settings_popup", "open_help_popup"])
def test_the_popup_is_laid_out_in_the_frame_that_builds_it_and_shown_once_built(quorvan, desk, built_popups, opener):
    Clock.schedule_once(lambda dt: getattr(quorvan, opener)(None), 0)  # pressed in a frame, as a button is
    assert_shown_once_built(desk, built_popups)


def test_the_settings_selectors_have_their_lists_when_the_popup_shows(quorvan, desk, built_popups):
    lists_at_opening = []

    def note_lists(popup):
        spinners = [w for w in popup.walk() if isinstance(w, quorvan.StyledSpinner)]
        lists_at_opening.extend((list(s.values), [row.text for row in reversed(s._dropdown.container.children)
                                                  if isinstance(row, quorvan.RoundedButtonImg)]) for s in spinners)
    Clock.schedule_once(lambda dt: quorvan.open_settings_popup(None), 0)
    step_until(desk.clock, lambda: built_popups)
    built_popups[-1].bind(on_pre_open=note_lists)
    assert_shown_once_built(desk, built_popups)
    assert len(lists_at_opening) == 3
    assert all(values == rows and values for values, rows in lists_at_opening)
