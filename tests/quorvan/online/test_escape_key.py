"""Esc and the phone's back key in the running application, pressed as the window delivers a key
(on_key_down first, then on_keyboard when no handler took it). A press closes the layer on top,
and only that one; with nothing open, a press never ends a round in progress nor leaves an
online table. Where nothing runs it still ends the application, and the window manager's close
ends it everywhere."""
import random
import types

import pytest
from kivy.uix.dropdown import DropDown
from kivy.uix.modalview import ModalView

from quorvan.online.conftest import run, sign_in_as_new_user, until
from quorvan.online.window_steps import button_in, leaderboard_button, pass_quietly, quiet_until

ESCAPE, OLD_BACK_KEY = 27, 1001


@pytest.fixture
def real_warning_popup(quorvan):
    """The warning popup, which `application` replaces by a no-op: ask for this one before it."""
    return quorvan.open_warning_popup


@pytest.fixture
def close_requests(kivy_window):
    """The close requests the window makes (what ends the application), as their keywords. Each
    is refused, so the tests' window stays open."""
    made = []

    def refuse(*args, **kwargs):
        made.append(kwargs)
        return True
    kivy_window.fbind("on_request_close", refuse)
    yield made
    kivy_window.funbind("on_request_close", refuse)


@pytest.fixture(autouse=True)
def keyboard_let_go(kivy_window):
    """A field left focused in a closed panel gives the keyboard up after the test."""
    yield
    kivy_window.release_all_keyboards()


def key_down(window, key=ESCAPE):
    """The key going down, as the window's providers deliver it."""
    codepoint = "\x1b" if key == ESCAPE else None
    if not window.dispatch("on_key_down", key, 41, codepoint, []):
        window.dispatch("on_keyboard", key, 41, codepoint, [])


def press(window, key=ESCAPE):
    """A press of the key: down, then up."""
    key_down(window, key)
    window.dispatch("on_key_up", key, 41)


def popups(window):
    """The popups and drop-downs on the window."""
    return [child for child in window.children if isinstance(child, (ModalView, DropDown))]


def friends_panels(quorvan):
    from QuorvCode.friendpanel import FriendsPanel
    return [child for child in quorvan.GameScreen.game_app.root.children if isinstance(child, FriendsPanel)]


def waiting_for_the_persons_play(quorvan):
    screen, human = quorvan.GameScreen, quorvan.GameScreen.human_player
    return (human is not None and screen.game_state is not None and screen.current_player == 0
            and not human.ready_to_play.is_set()
            and screen.game_app.root.message_label.text == quorvan.play_message_0)


def dealing(quorvan):
    human = quorvan.GameScreen.human_player
    return human is not None and not quorvan.GameScreen.is_called and 3 <= len(human.hand) <= 12


def start_a_round(quorvan, clock, rounds, pace=0.01, reached=waiting_for_the_persons_play):
    """A seeded round of the application (the bots call), played until `reached` holds."""
    rounds.set_pace(pace)
    random.seed(7)
    quorvan.GameScreen.game_app.root.new_button.dispatch("on_release")
    until(clock, lambda: reached(quorvan), seconds=120)


def round_goes_on(quorvan, rounds):
    return rounds.live_round_threads() == 1 and not quorvan.is_game_over and not quorvan.shutdown_flag.is_set()


class Layer:
    """A layer of the running application: how it opens, and whether it is shown. A popup layer
    is the popup its opening added to the window."""

    def __init__(self, open_it, shown=None, signed_in=False):
        self.open_it, self.shown_check, self.signed_in = open_it, shown, signed_in

    def open(self, t):
        self.before, self.popup = popups(t.window), None
        self.open_it(t)

    def shown(self, t):
        if self.shown_check is not None:
            return self.shown_check(t)
        if self.popup is None:
            added = [popup for popup in popups(t.window) if popup not in self.before]
            self.popup = added[0] if added else None
        return self.popup is not None and self.popup in t.window.children


def press_button(name):
    return lambda t: getattr(t.root, name).dispatch("on_release")


def open_tour(t):
    t.quorvan.start_single_player_tour(overlay=t.app.tour_overlay, screen=t.app.single_player_screen,
                                       language="ENG")


def tour_shown(t):
    return t.app.tour_overlay.visible


def panel_shown(t):
    return len(friends_panels(t.quorvan)) == 1


def type_in_the_panels_field(t):
    """The friends panel opened, and its address field taking typed text."""
    press_button("friend_button")(t)
    until(t.clock, lambda: panel_shown(t))
    field = friends_panels(t.quorvan)[0].email_input.input
    field.focus = True
    field.insert_text("bo@")


def leaderboards(quorvan):
    from QuorvCode.rankboard import LeaderBoardPanel
    return [child for child in quorvan.GameScreen.game_app.root.children if isinstance(child, LeaderBoardPanel)]


def open_the_avatar_picker(t):
    """The dashboard's Upload Avatar pressed: the image picker over the dashboard."""
    [dashboard] = [popup for popup in popups(t.window) if getattr(popup, "title", "") == "Dashboard"]
    button_in(dashboard, "Upload Avatar").dispatch("on_release")


HELP = Layer(press_button("help_button"))
SETTINGS = Layer(press_button("settings_button"))
HISTORY = Layer(lambda t: t.quorvan.show_trick_history(None))
SIGN_IN = Layer(lambda t: t.quorvan.open_login_popup(None))
DASHBOARD = Layer(press_button("dashboard_button"), signed_in=True)
RECORDS = Layer(lambda t: t.quorvan.open_records_popup(False, "ENG"))
GAME_MENU = Layer(press_button("game_menu"), lambda t: t.root.game_menu._is_open)
WARNING = Layer(lambda t: t.warning("Friend feature", "Please sign in to use this feature."))
TOUR = Layer(open_tour, tour_shown)
FRIENDS_PANEL = Layer(press_button("friend_button"), panel_shown, signed_in=True)
REFERRAL = Layer(lambda t: friends_panels(t.quorvan)[0].btn_refer.dispatch("on_release"))
TYPING_IN_THE_PANEL = Layer(type_in_the_panels_field, panel_shown, signed_in=True)
LEADERBOARD = Layer(lambda t: leaderboard_button(t.quorvan, t.clock).dispatch("on_release"),
                    lambda t: len(leaderboards(t.quorvan)) == 1, signed_in=True)
AVATAR_PICKER = Layer(open_the_avatar_picker, signed_in=True)


def on_the_table(quorvan, application, app_server, clock, kivy_window, rounds, warning, layers, in_a_round=True):
    """The application in a round in progress (or at a table with no round) with `layers`
    opened in their order."""
    if any(each.signed_in for each in layers):
        sign_in_as_new_user(quorvan, app_server, clock)
    if in_a_round:
        start_a_round(quorvan, clock, rounds)
    t = types.SimpleNamespace(quorvan=quorvan, app=application, root=quorvan.GameScreen.game_app.root,
                              window=kivy_window, clock=clock, warning=warning)
    for each in layers:
        each.open(t)
        until(clock, lambda: each.shown(t))
        run(clock, 0.3)  # opening animations end
    return t


LAYERS = [(HELP, "help"), (SETTINGS, "settings"), (HISTORY, "history"), (SIGN_IN, "sign_in"), (DASHBOARD, "dashboard"),
          (RECORDS, "records"), (GAME_MENU, "game_menu"), (WARNING, "warning"), (TOUR, "tour"),
          (FRIENDS_PANEL, "friends_panel"), (TYPING_IN_THE_PANEL, "friends_panel_typing")]
OLD_BACK_KEY_LAYERS = [(GAME_MENU, "game_menu"), (WARNING, "warning"), (FRIENDS_PANEL, "friends_panel")]


LEFT_OPEN = [pytest.param(LEADERBOARD, ESCAPE, id="leaderboard")]


@pytest.mark.parametrize("opened, key", [pytest.param(each, ESCAPE, id=name) for each, name in LAYERS]
                         + [pytest.param(each, OLD_BACK_KEY, id=f"{name}_old_back_key")
                            for each, name in OLD_BACK_KEY_LAYERS] + LEFT_OPEN)
def test_a_press_closes_the_layer_and_the_next_leaves_the_round_running(
        quorvan, real_warning_popup, application, app_server, clock, kivy_window, rounds, close_requests, opened, key):
    t = on_the_table(quorvan, application, app_server, clock, kivy_window, rounds, real_warning_popup, [opened])
    press(kivy_window, key)
    run(clock, 0.5)
    assert not opened.shown(t)
    assert popups(kivy_window) == [] and not tour_shown(t) and not panel_shown(t) and not t.root.game_menu._is_open
    press(kivy_window, key)
    run(clock, 0.5)
    assert close_requests == []
    assert round_goes_on(quorvan, rounds)


STACKS = [
    pytest.param([TOUR, WARNING], id="no_sound_device_warning_over_the_first_tour"),
    pytest.param([SETTINGS, WARNING], id="warning_over_settings"),
    pytest.param([FRIENDS_PANEL, REFERRAL], id="referral_popup_over_the_friends_panel"),
    pytest.param([DASHBOARD, AVATAR_PICKER], id="avatar_picker_over_the_dashboard"),
    pytest.param([HELP, GAME_MENU], id="game_menu_over_help"),
]


# The second press half a second after the first, or while the top layer is still on the
# window: a popup fading out, a drop-down waiting out its state time.
@pytest.mark.parametrize("gap", [0.5, 0.02], ids=["apart", "quick"])
@pytest.mark.parametrize("stack", STACKS)
def test_each_press_closes_one_layer_the_top_one_first(
        quorvan, real_warning_popup, application, app_server, clock, kivy_window, rounds, close_requests, stack, gap):
    t = on_the_table(quorvan, application, app_server, clock, kivy_window, rounds, real_warning_popup, stack)
    bottom, top = stack
    press(kivy_window)
    run(clock, gap)
    assert bottom.shown(t)
    press(kivy_window)
    run(clock, 0.5)
    assert not top.shown(t) and not bottom.shown(t) and popups(kivy_window) == []
    press(kivy_window)
    run(clock, 0.5)
    assert close_requests == []
    assert round_goes_on(quorvan, rounds)


def focused_field(t, layer):
    """The open layer's first text field, focused and holding typed text."""
    from kivy.uix.textinput import TextInput
    if layer is TYPING_IN_THE_PANEL:
        return friends_panels(t.quorvan)[0].email_input.input
    field = next(widget for widget in layer.popup.walk() if isinstance(widget, TextInput))
    field.focus = True
    field.insert_text("bo@")
    return field


@pytest.mark.parametrize("opened", [SIGN_IN, SETTINGS, TYPING_IN_THE_PANEL],
                         ids=["sign_in_email", "settings_nickname", "friends_panel_address"])
def test_a_layer_closed_while_its_field_has_the_keyboard_takes_no_more_typing(
        quorvan, real_warning_popup, application, app_server, clock, kivy_window, rounds, opened):
    t = on_the_table(quorvan, application, app_server, clock, kivy_window, rounds, real_warning_popup, [opened])
    field = focused_field(t, opened)
    run(clock, 0.1)
    press(kivy_window)
    run(clock, 0.5)
    assert not opened.shown(t)
    assert not field.focus


def hold(window, clock, repeats=10):
    """The key held down: its press, then the repeats a keyboard sends after its delay, and no
    release before the last one."""
    key_down(window)
    run(clock, 0.7)
    for _ in range(repeats):
        key_down(window)
        run(clock, 0.04)
    window.dispatch("on_key_up", ESCAPE, 41)


@pytest.mark.parametrize("opened", [HELP, TOUR], ids=["help", "tour"])
def test_a_held_key_closes_one_layer_and_ends_nothing(
        quorvan, real_warning_popup, application, app_server, clock, kivy_window, rounds, close_requests, opened):
    t = on_the_table(quorvan, application, app_server, clock, kivy_window, rounds, real_warning_popup, [opened],
                     in_a_round=False)
    hold(kivy_window, clock)
    run(clock, 0.5)
    assert not opened.shown(t)
    assert close_requests == []


def test_a_press_during_the_deal_leaves_it_dealing(quorvan, application, clock, kivy_window, rounds, close_requests):
    start_a_round(quorvan, clock, rounds, pace=0.3, reached=dealing)
    dealt = len(quorvan.GameScreen.human_player.hand)
    press(kivy_window)
    until(clock, lambda: len(quorvan.GameScreen.human_player.hand) > dealt)
    assert close_requests == []
    assert round_goes_on(quorvan, rounds)


def test_at_an_online_table_a_press_with_nothing_open_stays(quorvan, at_a_friends_table, kivy_window, clock,
                                                            close_requests):
    press(kivy_window)
    run(clock, 0.5)
    assert close_requests == []
    assert quorvan.table_ws is not None


def test_with_nothing_open_and_no_round_a_press_ends_the_application(quorvan, rounds, application, kivy_window, clock,
                                                                     close_requests):
    # A round an earlier test of this worker left running would rightly keep the key.
    rounds.stop_rounds()
    assert rounds.wait_for_stopped_rounds(10.0)
    assert (popups(kivy_window), quorvan.table_ws, rounds.live_round_threads()) == ([], None, 0)
    press(kivy_window)
    assert close_requests == [{"source": "keyboard"}]


def test_the_window_managers_close_ends_the_application_in_a_round_with_layers_open(
        quorvan, real_warning_popup, application, app_server, clock, kivy_window, rounds):
    t = on_the_table(quorvan, application, app_server, clock, kivy_window, rounds, real_warning_popup,
                     [FRIENDS_PANEL, WARNING])
    # No handler of the game refuses it: the window closes and the application ends.
    assert not kivy_window.dispatch("on_request_close")
    assert panel_shown(t) and WARNING.shown(t)


def close_by_the_key(t, layer):
    press(t.window)
    until(t.clock, lambda: not layer.shown(t))


def close_by_its_own_time(t, layer):
    quiet_until(t.clock, lambda: not layer.shown(t))


# A player reads a popup until it goes by itself (Help after 10 s, the records after 5 s), or
# has closed the last layer, and presses again a few seconds later: nothing is left to close,
# and the press ends nothing. After a quiet while with nothing closing, a press ends the
# application again.
@pytest.mark.parametrize("opened, close", [
    pytest.param(HELP, close_by_its_own_time, id="help_closed_by_its_time"),
    pytest.param(RECORDS, close_by_its_own_time, id="records_closed_by_their_time"),
    pytest.param(HELP, close_by_the_key, id="help_closed_by_the_key"),
])
def test_a_press_soon_after_the_last_layer_closed_ends_nothing(quorvan, real_warning_popup, rounds, application,
                                                              app_server, clock, kivy_window, close_requests, opened,
                                                              close):
    rounds.stop_rounds()
    assert rounds.wait_for_stopped_rounds(10.0)
    t = on_the_table(quorvan, application, app_server, clock, kivy_window, rounds, real_warning_popup, [opened],
                     in_a_round=False)
    close(t, opened)
    closed_at = clock.now
    assert popups(kivy_window) == []
    for seconds_after in (1, 5, 9):
        pass_quietly(clock, closed_at + seconds_after - clock.now)
        press(kivy_window)
    assert close_requests == []
    pass_quietly(clock, 10)
    press(kivy_window)
    assert close_requests == [{"source": "keyboard"}]


# A large popup asked for is shown from the next frame; a press that comes before it closes
# it as it would close it shown: the popup never shows, and the press ends nothing.
@pytest.mark.parametrize("opened", [HELP, SETTINGS], ids=["help", "settings"])
def test_a_press_before_an_asked_for_popup_is_shown_closes_it(quorvan, rounds, application, kivy_window, clock,
                                                               close_requests, opened):
    rounds.stop_rounds()
    assert rounds.wait_for_stopped_rounds(10.0)
    t = on_the_table(quorvan, application, None, clock, kivy_window, rounds, None, [], in_a_round=False)
    opened.open(t)
    press(kivy_window)
    run(clock, 0.5)
    assert close_requests == []
    assert popups(kivy_window) == []
    press(kivy_window)
    assert close_requests == []  # a layer closed a moment ago
