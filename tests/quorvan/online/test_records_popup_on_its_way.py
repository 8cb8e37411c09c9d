"""The records popup of a round's end, built in one frame and shown two frames later: meanwhile
it takes every press on the window as it will once shown, the back key gives it up (it never
shows and the table's value widgets it borrowed are free again), and a sign-out lets it show
and close as an open one would. Nothing is left holding presses or widgets."""
import pytest
from kivy.clock import Clock

from quorvan.online.conftest import run
from quorvan.online.test_escape_key import (  # noqa: F401  (fixtures)
    close_requests, keyboard_let_go, popups, press, real_warning_popup)
from quorvan.online.test_escape_while_a_layer_is_on_its_way import at_the_idle_table  # noqa: F401
from quorvan.online.test_presses_while_a_layer_is_on_its_way import tap

FRAME = 0.02
BORROWED = ("level_star", "level_value_label", "exp_progress_bar", "title_belt", "title_value_label",
            "win_value_label", "lose_value_label", "best_value_label", "worst_value_label")


def records_popup_on_its_way(t):
    """As the round's end asks for it, from a clock call; stepped to the frame that builds it."""
    earlier = t.quorvan.records_popup
    Clock.schedule_once(lambda dt: t.quorvan.open_records_popup(True, t.quorvan.language), 0)
    t.clock.step(FRAME)
    popup = t.quorvan.records_popup
    assert popup is not earlier and popup not in t.window.children
    return popup


def borrowed_free(t):
    return {name: getattr(t.root, name).parent for name in BORROWED} == dict.fromkeys(BORROWED)


@pytest.mark.parametrize("frames_before", [0, 1])
def test_a_press_while_the_popup_is_on_its_way_goes_to_it(at_the_idle_table, frames_before):
    t = at_the_idle_table(False)
    popup = records_popup_on_its_way(t)
    for _ in range(frames_before):
        t.clock.step(FRAME)
    tap(t.root.language_button)
    run(t.clock, 1)
    assert t.quorvan.language == "ENG"
    assert popups(t.window) == [popup]
    tap(t.root.language_button)  # shown, it is closed by a press beside it, as before
    run(t.clock, 1)
    assert popups(t.window) == [] and borrowed_free(t)
    tap(t.root.language_button)
    assert t.quorvan.language == "CHN"


@pytest.mark.parametrize("frames_before", [0, 1])
def test_the_back_key_gives_the_coming_popup_up_and_frees_what_it_borrowed(at_the_idle_table, close_requests,
                                                                           frames_before):
    t = at_the_idle_table(False)
    popup = records_popup_on_its_way(t)
    for _ in range(frames_before):
        t.clock.step(FRAME)
    press(t.window)
    run(t.clock, 6)  # past the closing the popup would have had
    assert popups(t.window) == [] and not popup._is_open
    assert close_requests == []
    assert borrowed_free(t) and popup.content.children == []
    tap(t.root.language_button)
    assert t.quorvan.language == "CHN"
    # The next round's popup takes the widgets again.
    again = records_popup_on_its_way(t)
    run(t.clock, 1)
    assert popups(t.window) == [again]
    assert t.root.level_star.parent is again.level_bar


def test_a_sign_out_while_the_popup_is_on_its_way_leaves_it_to_show_and_close(at_the_idle_table):
    t = at_the_idle_table(True)
    popup = records_popup_on_its_way(t)
    t.quorvan.on_logout_success(None)
    run(t.clock, 1)
    assert popups(t.window) == [popup]
    run(t.clock, 5)
    assert popups(t.window) == [] and borrowed_free(t)
    tap(t.root.language_button)
    assert t.quorvan.language == "CHN"
