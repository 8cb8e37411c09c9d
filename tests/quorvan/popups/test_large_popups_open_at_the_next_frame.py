"""A large popup is built and laid out in the frame that asks for it, and drawn from the next
one: its build and its first drawing never fall in one frame."""
import pytest
from kivy.clock import Clock
from kivy.uix.popup import Popup


@pytest.fixture
def built(quorvan, monkeypatch):
    """The popups the module builds, each with its content's size when it went into the window."""
    made = []

    class Recorded(Popup):
        def __init__(self, **kwargs):
            super().__init__(**kwargs)
            made.append(self)
            self.sizes_at_opening = None
            self.bind(on_pre_open=lambda popup: setattr(popup, "sizes_at_opening",
                                                        (tuple(popup.size), tuple(popup.content.size))))
    monkeypatch.setattr(quorvan, "Popup", Recorded)
    return made


@pytest.mark.parametrize("opener", ["open_settings_popup", "open_help_popup"])
def test_the_popup_is_laid_out_in_the_frame_that_builds_it_and_shown_at_the_next(quorvan, desk, built, opener):
    window = desk.window
    Clock.schedule_once(lambda dt: getattr(quorvan, opener)(None), 0)
    desk.clock.step()  # the frame of the button's press
    [popup] = built
    assert popup not in window.children
    desk.clock.step()
    assert desk.popups() == [popup]
    desk.settle()
    width_share, height_share = popup.size_hint
    assert tuple(popup.size) == (width_share * window.width, height_share * window.height)
    assert popup.sizes_at_opening == (tuple(popup.size), tuple(popup.content.size))
