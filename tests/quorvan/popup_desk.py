"""Fixtures for the tests of the module's popups.

desk
    The stepped clock, the debounced bindings measured on it, the window's popups and the
    single-player screen (desk.table is its table widget), shown as the active table screen.
    desk.popups() lists the open popups, newest first; desk.settle() lets opening and closing
    animations end; desk.after(seconds) moves the clock on; desk.touch_outside() touches beside
    the popups; desk.let_animations_end() waits out the late ones of scroll views. Settling
    waits for the calls that went to a worker, and shows their outcome. Popups left
    open are closed when the test ends.
sign_in
    sign_in(account) signs the module's server client in as an account of the stand-in game
    server and takes the account's nickname into the settings.
closed_dialog_collected
    closed_dialog_collected(open_and_close): True when the popup that open_and_close() opens,
    closes and returns is freed.
built_popups
    The Popups the module builds from then on, in order; each notes as sizes_at_opening its
    own size and its content's when it goes into the window. assert_shown_once_built(desk,
    built_popups) checks that the one built last is drawn only from the frame after its build,
    laid out at its final size.
"""
import pytest
from kivy.uix.popup import Popup

from support.kivy_env import collected, let_go_of_the_last_text_input, step_until, tap  # noqa: F401  (tap re-exported)
from support.threads import background_calls, finish_background_calls, outcomes_waiting


class Desk:
    def __init__(self, quorvan, clock, window):
        self.quorvan = quorvan
        self.clock = clock
        self.window = window
        self.screen = quorvan.SinglePlayerScreen(name="single_player")
        self.table = self.screen.root
        self.table.message_label.text = ""

    def show_table(self):
        self.quorvan.GameScreen.game_app = self.screen
        return self.table

    @property
    def message(self):
        return self.table.message_label.text

    def popups(self):
        return [child for child in self.window.children if isinstance(child, Popup)]

    def settle(self):
        """Lets animations end; calls that went to a worker meanwhile are waited for and their
        outcome shown, and its animations end too."""
        shown_ago = None  # frames run since a call's outcome may have been shown, if one may have
        for _ in range(8):
            on_its_way = background_calls() or outcomes_waiting()
            self.clock.step(0.05)
            if on_its_way:
                shown_ago = 0
            elif shown_ago is not None:
                shown_ago += 1
        if background_calls() or outcomes_waiting():
            finish_background_calls(self.clock.step)
            shown_ago = 0
        # The animations of an outcome shown in those frames end too.
        for _ in range(0 if shown_ago is None else 8 - shown_ago):
            self.clock.step(0.05)

    def after(self, seconds):
        self.clock.step(seconds)
        self.settle()

    def touch_outside(self):
        """A touch pressed and released in the window's corner, away from every popup."""
        from kivy.tests.common import UnitTestTouch
        touch = UnitTestTouch(2, 2)
        touch.touch_down()
        touch.touch_up()
        self.settle()

    def let_animations_end(self):
        """A scroll view's bar fades out in an animation that starts late and holds the view
        (and the popup around it) until it ends."""
        for _ in range(30):
            self.clock.step(0.05)

    def close_all(self):
        for popup in self.popups():
            popup.dismiss(animation=False)
        self.clock.step(30)
        self.clock.step(60)


@pytest.fixture
def desk(quorvan, clock, kivy_window, package_fonts, monkeypatch):
    from QuorvCode import quietbind
    monkeypatch.setattr(quietbind, "_clock", lambda: clock.now)
    made = Desk(quorvan, clock, kivy_window)
    made.close_all()  # what earlier tests left open
    made.show_table()
    yield made
    made.close_all()


@pytest.fixture
def sign_in(quorvan, client_for):
    def sign(account):
        quorvan.api_client = client_for(account)
        quorvan.IS_LOGGED_IN = True
        quorvan.params["nickname"] = account.nickname
    return sign


@pytest.fixture
def closed_dialog_collected(desk):
    def check(open_and_close):
        def make():
            popup = open_and_close()
            desk.settle()
            let_go_of_the_last_text_input()
            return popup
        return collected(make)
    return check


def texts_of(widget):
    """Every text shown inside `widget`, in tree order."""
    found = []

    def walk(node):
        text = getattr(node, "text", None)
        if isinstance(text, str) and text:
            found.append(text)
        for child in reversed(node.children):
            walk(child)
    walk(widget)
    return found


def buttons_of(widget):
    from QuorvCode.widgetset import RoundedButtonImg
    return [node for node in widget.walk(restrict=True) if isinstance(node, RoundedButtonImg)]


@pytest.fixture
def built_popups(quorvan, monkeypatch):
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


def assert_shown_once_built(desk, built_popups):
    """Steps the frames until a popup is built (its calls on workers answered), then checks it is
    drawn from the third frame only (the next one finishes what its widgets left for later), at
    the size it was laid out at in the frame of its build."""
    step_until(desk.clock, lambda: built_popups, seconds=30)
    popup, window = built_popups[-1], desk.window
    for _ in range(2):
        assert popup not in window.children
        desk.clock.step()
    assert popup in window.children
    desk.settle()
    width_share, height_share = popup.size_hint
    assert tuple(popup.size) == (width_share * window.width, height_share * window.height)
    assert popup.sizes_at_opening == (tuple(popup.size), tuple(popup.content.size))
    return popup
