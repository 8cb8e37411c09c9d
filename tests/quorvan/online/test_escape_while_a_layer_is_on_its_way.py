"""Esc pressed while a layer the player asked for is on its way: a panel, popup or menu that waits
for a delay, the next frame or the server's answer. From the press on it counts as the layer on
top: the press cancels it, so it never shows, or closes it once it is shown, and it never ends the
game. A round on its way (New) keeps the key as a round in progress does."""
import types

import pytest

from quorvan.online.conftest import run, sign_in_as_new_user, until
from quorvan.online.test_escape_key import (  # noqa: F401  (fixtures)
    close_requests, friends_panels, keyboard_let_go, leaderboards, popups, press, real_warning_popup)
from quorvan.online.window_steps import (  # noqa: F401
    button_in, held, leaderboard_button, pass_quietly, window_popups)


def nothing_shown(t):
    return (popups(t.window) == [] and not friends_panels(t.quorvan) and not leaderboards(t.quorvan)
            and not t.root.game_menu._is_open)


def press_button(name):
    return lambda t: getattr(t.root, name).dispatch("on_release")


def dashboard_as_a_guest(t):
    """As the issue saw it: the dashboard's opening for a player who is not signed in."""
    t.quorvan.initialize_dashboard(None)


# (what the click does, whether the player is signed in)
BUTTONS = {
    "help": (press_button("help_button"), False),
    "settings": (press_button("settings_button"), False),
    "sign_in": (press_button("login_button"), False),
    "sign_out": (press_button("login_button"), True),
    "friends": (press_button("friend_button"), True),
    "friends_as_a_guest": (press_button("friend_button"), False),
    "dashboard": (press_button("dashboard_button"), True),
    "dashboard_as_a_guest": (dashboard_as_a_guest, False),
    "game_menu": (press_button("game_menu"), False),
}


@pytest.fixture
def at_the_idle_table(quorvan, real_warning_popup, application, app_server, clock, kivy_window, rounds, monkeypatch):
    def make(signed_in):
        rounds.stop_rounds()
        assert rounds.wait_for_stopped_rounds(10.0)
        monkeypatch.setattr(quorvan, "open_warning_popup", real_warning_popup)
        if signed_in:
            sign_in_as_new_user(quorvan, app_server, clock)
        pass_quietly(clock, 11)  # no layer closed lately: with nothing open the key would end the game
        return types.SimpleNamespace(quorvan=quorvan, app=application, root=quorvan.GameScreen.game_app.root,
                                     window=kivy_window, clock=clock, server=app_server)
    return make


@pytest.mark.parametrize("after", [0, 0.04, 0.1, 2.0], ids=["at_once", "40ms", "100ms", "2s"])
@pytest.mark.parametrize("button", list(BUTTONS))
def test_esc_after_a_click_on_a_table_button_cancels_or_closes_its_layer(at_the_idle_table, kivy_window, clock,
                                                                          close_requests, button, after):
    click, signed_in = BUTTONS[button]
    t = at_the_idle_table(signed_in)
    click(t)
    if after:
        run(clock, after)
    press(kivy_window)
    run(clock, 3)  # past every delay and answer of the opening
    assert close_requests == []
    assert nothing_shown(t)


def test_esc_while_a_new_round_is_on_its_way_ends_nothing(at_the_idle_table, kivy_window, clock, rounds,
                                                         close_requests, caplog):
    t = at_the_idle_table(False)
    t.root.new_button.dispatch("on_release")
    for gap in (0, 0.04, 0.06, 1.9):
        run(clock, gap)
        press(kivy_window)
    # At the rounds' fast pace the new round may have ended already.
    until(clock, lambda: "------ Starting a new round. ------" in caplog.messages)
    assert close_requests == []


def ask_for_a_held_dashboard(t, held, clock):
    """Dashboard pressed with the server holding its profile: returns once the call has reached it,
    with the event that lets the server answer."""
    profile = held("/dataprofile/")
    asked = len(t.server.requests_to("/dataprofile/"))
    t.root.dashboard_button.dispatch("on_release")
    until(clock, lambda: len(t.server.requests_to("/dataprofile/")) > asked)
    return profile


def test_esc_while_the_dashboard_waits_for_a_slow_server_cancels_it(at_the_idle_table, held, kivy_window, clock,
                                                                    close_requests):
    t = at_the_idle_table(True)
    profile = ask_for_a_held_dashboard(t, held, clock)
    assert t.root.message_label.text == "Loading dashboard..."
    press(kivy_window)
    assert t.root.message_label.text == ""
    profile.set()
    run(clock, 2)
    assert close_requests == [] and nothing_shown(t)
    # Asked for again, the dashboard opens.
    run(clock, 3)  # the button's debounce
    t.root.dashboard_button.dispatch("on_release")
    until(clock, lambda: [p for p in window_popups() if p.title == "Dashboard"])


def test_esc_while_the_leaderboard_waits_for_a_slow_server_cancels_it(at_the_idle_table, held, kivy_window, clock,
                                                                      close_requests):
    t = at_the_idle_table(True)
    button = leaderboard_button(t.quorvan, clock)
    run(clock, 0.5)
    board = held("/leaderboard/")
    asked = len(t.server.requests_to("/leaderboard/"))
    button.dispatch("on_release")
    until(clock, lambda: len(t.server.requests_to("/leaderboard/")) > asked and popups(kivy_window) == [])
    pass_quietly(clock, 11)  # still loading once the dashboard's close is past the key's quiet time
    press(kivy_window)
    board.set()
    run(clock, 2)
    assert close_requests == [] and nothing_shown(t)


def test_a_layer_shown_over_one_still_on_its_way_closes_first(at_the_idle_table, held, kivy_window, clock,
                                                             close_requests):
    t = at_the_idle_table(True)
    profile = ask_for_a_held_dashboard(t, held, clock)
    t.root.help_button.dispatch("on_release")
    until(clock, lambda: len(popups(kivy_window)) == 1)
    press(kivy_window)  # Help, shown after the dashboard was asked for, is on top
    run(clock, 0.5)
    assert popups(kivy_window) == [] and t.root.message_label.text == "Loading dashboard..."
    press(kivy_window)  # then the dashboard on its way
    profile.set()
    run(clock, 2)
    assert close_requests == [] and nothing_shown(t)
