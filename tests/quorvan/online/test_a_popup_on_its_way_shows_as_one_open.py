"""A large popup built in one frame and shown two frames later shows as it would had it opened
at its build. What reaches the window meanwhile lies above it, as over an open one: a login
elsewhere signs out and its warning stays on top (an open popup stays under the warning, and the
friends panel, open or coming, goes with the account). A language switch made meanwhile by the
game itself (the switch called, a profile's language taken) has it shown in the language then in
force, once, two frames after it was built anew; presses are held until then and no longer."""
import threading

import pytest
from kivy.uix.popup import Popup

from support.gameserver.sockets import KICKED
from quorvan.online.conftest import on_thread, run, until
from quorvan.online.test_escape_key import (  # noqa: F401  (fixtures)
    close_requests, friends_panels, keyboard_let_go, popups, press, real_warning_popup)
from quorvan.online.test_escape_while_a_layer_is_on_its_way import at_the_idle_table  # noqa: F401
from quorvan.online.test_presses_while_a_layer_is_on_its_way import coming_panel, tap, what_shows

FRAME = 0.02
TITLES = {"settings_button": ("Game Settings", "游戏设置"), "help_button": ("Help", "帮助 / Help"),
          "dashboard_button": ("Dashboard", "会员中心")}
WARNING = "Multiple Login"


@pytest.fixture
def built(at_the_idle_table, monkeypatch):
    """The idle table, signed in, and the popups the game builds from now on, in their order."""
    def make():
        t = at_the_idle_table(True)
        t.built = []

        class Recorded(Popup):
            def __init__(self, **kwargs):
                super().__init__(**kwargs)
                t.built.append(self)
        monkeypatch.setattr(t.quorvan, "Popup", Recorded)
        return t
    return make


def pressed_until_built(t, button):
    """A tap on `button`, stepped on to the frame that builds its popup (or panel), not shown yet."""
    tap(getattr(t.root, button))
    if button == "friend_button":
        until(t.clock, lambda: coming_panel(t) is not None)
    else:
        until(t.clock, lambda: t.built)
        assert t.built[0].parent is None


def kicked_by_the_server(t):
    """The stand-in closes the presence socket with the kick code; the kick's handling is posted to
    the UI thread, where it runs at the next frame."""
    delivered = threading.Event()
    deliver = t.quorvan.ws_mgr.on_kicked

    def noted(*args):
        deliver(*args)
        delivered.set()
    t.quorvan.ws_mgr.on_kicked = noted
    (user_id,) = list(t.server.presence)
    t.server.presence[user_id][1].close(KICKED, "signed_in_elsewhere")
    assert delivered.wait(10)


@pytest.mark.parametrize("shown_first", [False, True], ids=["on_its_way", "open"])
@pytest.mark.parametrize("button", ["settings_button", "help_button", "dashboard_button", "friend_button"])
def test_a_login_elsewhere_leaves_its_warning_on_top(built, button, shown_first):
    t = built()
    pressed_until_built(t, button)
    if shown_first:
        until(t.clock, lambda: what_shows(t) != ([], 0))
    kicked_by_the_server(t)
    run(t.clock, 1)  # the kick handled, the coming layer due long since
    assert not t.quorvan.IS_LOGGED_IN
    if button == "friend_button":
        assert what_shows(t) == ([WARNING], 0)
    else:
        assert what_shows(t) == ([WARNING, TITLES[button][0]], 0)  # the window's first child is on top


def switched_by_the_button_handler(t):
    t.quorvan.change_gui_language(None)


def switched_by_the_profile(t):
    """The server's profile read again, its language taken on a worker, as a sign-in's check does."""
    on_thread(t.quorvan.update_local_params, t.profile, t.quorvan.api_client)


@pytest.mark.parametrize("switch", [switched_by_the_button_handler, switched_by_the_profile])
@pytest.mark.parametrize("frames_before", [0, 1])
@pytest.mark.parametrize("button", ["settings_button", "help_button", "dashboard_button"])
def test_a_language_switch_on_its_way_has_it_shown_in_the_new_language(built, button, frames_before, switch):
    t = built()
    t.profile = dict(t.quorvan.api_client.get_data_profile(), language="zh-hans")
    pressed_until_built(t, button)
    for _ in range(frames_before):
        t.clock.step(FRAME)
    switch(t)
    assert t.quorvan.language == "CHN"
    run(t.clock, 1)
    assert what_shows(t) == ([TITLES[button][1]], 0)
    assert [p for p in t.built if p.parent is not None] == [t.built[-1]]
    t.built[-1].dismiss(animation=False)
    tap(t.root.language_button)  # the hold ended with the showing
    assert t.quorvan.language == "ENG"


def test_the_dashboard_shows_in_the_language_its_own_profile_read_switched_to(built):
    """The dashboard's opening reads the profile on a worker and takes its language: the popup built
    from that answer is in the language then in force, not in the one of the press."""
    t = built()
    (user_id,) = list(t.server.presence)
    with t.server.world.lock:
        t.server.world.accounts[user_id].language = "zh-hans"
    tap(t.root.dashboard_button)
    until(t.clock, lambda: what_shows(t) != ([], 0))
    assert t.quorvan.language == "CHN"
    assert what_shows(t) == ([TITLES["dashboard_button"][1]], 0)
    t.built[-1].dismiss(animation=False)
    tap(t.root.language_button)
    assert t.quorvan.language == "ENG"
