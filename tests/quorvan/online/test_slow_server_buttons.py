"""The running application with a slow server: the table's Friends button and the dashboard's
Leaderboard keep the window drawing while their calls wait, say that they load, and show the
answer when it comes; a second Friends press while the panel is open lays no second panel.
A frame that waited for a held answer would meet the hold's backstop."""
import uuid

import pytest

from quorvan.online.conftest import run, sign_in_as_new_user, until
from quorvan.online.window_steps import held
from support.held_answers import frames


@pytest.fixture
def signed_in_with_a_friend(quorvan, application, app_server, clock):
    me = sign_in_as_new_user(quorvan, app_server, clock)
    bo = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Bo")
    with app_server.world.lock:
        app_server.world.befriend(me, bo)
    return me


def table(quorvan):
    return quorvan.GameScreen.game_app.root


def friends_panels(quorvan):
    from QuorvCode.friendpanel import FriendsPanel
    return [child for child in table(quorvan).children if isinstance(child, FriendsPanel)]


def window_popups():
    from kivy.core.window import Window
    from kivy.uix.popup import Popup
    return [child for child in Window.children if isinstance(child, Popup)]


def test_the_friends_button_keeps_the_window_drawing_while_the_lists_load(quorvan, signed_in_with_a_friend, clock,
                                                                        held):
    gate = held("/friends/")
    button = table(quorvan).friend_button
    frames(clock, 1.0, lambda: button.dispatch("on_release"))
    assert held.let_go_by_backstop == []  # no frame waited for the held answer
    [panel] = friends_panels(quorvan)
    assert (panel.info_label.text, panel.grid.children) == ("Loading...", [])
    gate.set()
    until(clock, lambda: panel.info_label.text == "Loaded 1 records")
    assert [row.nickname for row in panel.grid.children] == ["Bo"]


def test_the_leaderboard_keeps_the_window_drawing_while_it_loads(quorvan, signed_in_with_a_friend, clock, held):
    from QuorvCode.rankboard import LeaderBoardPanel
    quorvan.initialize_dashboard(None)
    until(clock, lambda: any(getattr(p, "title", "") == "Dashboard" for p in window_popups()))
    [dashboard] = [p for p in window_popups() if p.title == "Dashboard"]
    [tabs] = [w for w in dashboard.walk() if isinstance(w, quorvan.CustomTabbedPanel)]
    tabs.select_tab(1)
    [leaderboard] = [w for w in dashboard.walk() if getattr(w, "text", None) == "Leaderboard"
                     and isinstance(w, quorvan.RoundedButtonImg)]
    gate = held("/leaderboard/")
    frames(clock, 1.0, lambda: leaderboard.dispatch("on_release"))
    assert held.let_go_by_backstop == []  # no frame waited for the held answer
    assert table(quorvan).message_label.text == "Loading leaderboard..."
    gate.set()
    until(clock, lambda: any(isinstance(child, LeaderBoardPanel) for child in table(quorvan).children))
    assert table(quorvan).message_label.text == ""


def test_friends_pressed_again_while_the_panel_is_open_keeps_the_one_panel(quorvan, signed_in_with_a_friend, clock):
    button = table(quorvan).friend_button
    button.dispatch("on_release")
    run(clock, 3.0)  # past the button's debounce
    [panel] = friends_panels(quorvan)
    until(clock, lambda: panel.info_label.text == "Loaded 1 records")
    panel.grid.children[0].ckb_together.active = True
    button.dispatch("on_release")
    run(clock, 1.0)
    assert friends_panels(quorvan) == [panel] and len(panel.together_list) == 1
    panel.close_panel()
    run(clock, 3.0)
    button.dispatch("on_release")
    run(clock, 1.0)
    [again] = friends_panels(quorvan)
    assert again is not panel
