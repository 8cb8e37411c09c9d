"""Presses on the window while a large layer built in one frame waits for the frame that shows it:
they go to the coming layer, as they would once it is shown, and never to the table under it. A
popup takes every press on the window; the friends panel those on the area it covers. Once the
layer is shown or the back key has cancelled it, presses reach the table again."""
import pytest
from kivy.tests.common import UnitTestTouch

from quorvan.online.conftest import run, sign_in_as_new_user, until
from quorvan.online.test_escape_key import (  # noqa: F401  (fixtures)
    close_requests, friends_panels, keyboard_let_go, popups, press, real_warning_popup)
from quorvan.online.test_escape_while_a_layer_is_on_its_way import at_the_idle_table  # noqa: F401

FRAME = 0.02
NEW_ROUND = "------ Starting a new round. ------"
TITLES = {"settings_button": "Game Settings", "help_button": "Help"}


def tap(widget):
    """A touch pressed and released on the middle of a widget, through the window."""
    touch = UnitTestTouch(*widget.to_window(*widget.center))
    touch.touch_down()
    touch.touch_up()


def coming_panel(t):
    return getattr(t.root, "_coming_friends_panel", None)


def press_first(t, first):
    """The press on `first`, stepped on to the frame that builds what it opens."""
    tap(getattr(t.root, first))
    if first == "friend_button":  # the panel is built once its opening's short delay is past
        until(t.clock, lambda: coming_panel(t) is not None)


def what_shows(t):
    return [p.title for p in popups(t.window)], len(friends_panels(t.quorvan))


def what_the_second_did(t, second, caplog):
    """What a press on `second` changed: the language, a popup, a round."""
    return {"language_button": lambda: t.quorvan.language != "ENG",
            "settings_button": lambda: TITLES["settings_button"] in what_shows(t)[0],
            "help_button": lambda: TITLES["help_button"] in what_shows(t)[0],
            "new_button": lambda: NEW_ROUND in caplog.messages}[second]()


# (pressed first, pressed in a frame before it shows, signed in)
COVERED = [
    ("settings_button", "language_button", False),
    ("help_button", "language_button", False),
    ("help_button", "settings_button", False),
    ("settings_button", "help_button", False),
    ("settings_button", "new_button", False),
    ("friend_button", "language_button", True),
    ("friend_button", "settings_button", True),
]


@pytest.mark.parametrize("frames_before", [0, 1])
@pytest.mark.parametrize("first, second, signed_in", COVERED)
def test_a_press_on_what_the_coming_layer_covers_does_nothing(at_the_idle_table, caplog, first, second, signed_in,
                                                              frames_before):
    t = at_the_idle_table(signed_in)
    press_first(t, first)
    for _ in range(frames_before):
        t.clock.step(FRAME)
    tap(getattr(t.root, second))
    run(t.clock, 2)  # the layer shows; the debounce and the delays of what the second press opens are past
    assert t.quorvan.language == "ENG" and NEW_ROUND not in caplog.messages
    if first == "friend_button":
        assert what_shows(t) == ([], 1)
    else:
        assert what_shows(t) == ([TITLES[first]], 0)


def test_a_press_beside_the_coming_friends_panel_reaches_the_table(at_the_idle_table, caplog):
    t = at_the_idle_table(True)
    press_first(t, "friend_button")
    new = t.root.new_button
    assert not coming_panel(t).collide_point(*t.root.to_widget(*new.to_window(*new.center)))
    tap(new)
    until(t.clock, lambda: NEW_ROUND in caplog.messages)


def show(t, first):
    until(t.clock, lambda: what_shows(t) != ([], 0))
    for popup in popups(t.window):
        popup.dismiss(animation=False)
    for panel in friends_panels(t.quorvan):
        panel.close_panel()
    run(t.clock, 0.5)


def cancel(t, first):
    press(t.window)
    run(t.clock, 0.5)
    assert what_shows(t) == ([], 0)


@pytest.mark.parametrize("end", [show, cancel])
@pytest.mark.parametrize("first, signed_in", [("settings_button", False), ("help_button", False),
                                              ("friend_button", True)])
def test_once_the_layer_is_shown_or_cancelled_presses_reach_the_table(at_the_idle_table, close_requests, caplog,
                                                                       first, signed_in, end):
    t = at_the_idle_table(signed_in)
    press_first(t, first)
    end(t, first)
    tap(t.root.language_button)
    assert t.quorvan.language == "CHN"
    assert close_requests == []


def test_signing_out_drops_the_coming_friends_panel_and_its_hold_on_presses(at_the_idle_table):
    t = at_the_idle_table(True)
    press_first(t, "friend_button")
    t.quorvan.on_logout_success(None)
    until(t.clock, lambda: coming_panel(t) is None)
    assert what_shows(t) == ([], 0)  # dropped before it showed
    tap(t.root.language_button)
    assert t.quorvan.language == "CHN"
    run(t.clock, 0.5)
    assert what_shows(t) == ([], 0)



@pytest.mark.parametrize("first, signed_in", [("settings_button", False), ("friend_button", True)])
def test_a_layer_that_cannot_be_built_holds_no_press(at_the_idle_table, monkeypatch, first, signed_in):
    from QuorvCode import friendpanel

    def refuse(*args, **kwargs):
        raise RuntimeError("nothing built today")

    class Unbuildable(friendpanel.FriendsPanel):
        __init__ = refuse
    t = at_the_idle_table(signed_in)
    monkeypatch.setattr(t.quorvan, "Popup", refuse)
    monkeypatch.setattr(friendpanel, "FriendsPanel", Unbuildable)
    tap(getattr(t.root, first))
    run(t.clock, 0.5)  # past the panel's opening delay
    tap(t.root.language_button)
    assert t.quorvan.language == "CHN" and what_shows(t) == ([], 0)
