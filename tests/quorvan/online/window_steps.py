"""Steps on the running application's window for the online tests: answers held at the
application's server, its popups, a button by its text, a press as a finger makes it, the
sign-out confirmed with Yes and the user's own request to join a table, and spans of the clock
in which only its own timers come due."""
import time

import pytest

from support.held_answers import HeldAnswers

from .conftest import run, until


@pytest.fixture
def held(quorvan, app_server, monkeypatch):
    """held(path, method="GET"): the next answers of app_server to path wait until the returned
    event is set; each is let go at the test's end."""
    made = HeldAnswers(app_server, monkeypatch, quorvan)
    yield made
    made.release()


def quiet_until(clock, condition, seconds=120.0):
    """Steps the clock a quarter of a second a frame until condition() holds: for spans in which
    only the clock's own timers come due (a popup's time, the key's quiet time, a retry's wait)."""
    deadline = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < deadline, "timed out"
        clock.step(0.25)


def pass_quietly(clock, seconds):
    end = clock.now + seconds
    quiet_until(clock, lambda: clock.now >= end)


def table(quorvan):
    return quorvan.GameScreen.game_app.root


def window_popups():
    from kivy.core.window import Window
    from kivy.uix.popup import Popup
    return [child for child in Window.children if isinstance(child, Popup)]


def popups_offering(text):
    """The popups on the window with a button reading `text`."""
    return [p for p in window_popups() if any(getattr(w, "text", None) == text for w in p.walk())]


def button_in(popup, text):
    [button] = [w for w in popup.walk(restrict=True) if type(w).__name__ == "RoundedButtonImg" and w.text == text]
    return button


def press(button):
    button.dispatch("on_press")
    button.dispatch("on_release")


def sign_out(quorvan, clock, release=None):
    """Log out, confirmed with Yes, as the table's sign-out button does it; `release`, an event
    of `held`, is set once the sign-out is asked for."""
    quorvan.open_login_popup(None)
    run(clock, 0.5)
    [popup] = [p for p in window_popups() if any(w.text == "Yes" for w in p.walk() if hasattr(w, "text"))]
    press(button_in(popup, "Yes"))
    if release is not None:
        run(clock, 0.3)
        release.set()
    until(clock, lambda: not quorvan.IS_LOGGED_IN)
    run(clock, 1.0 if release is not None else 0.5)


def ask_to_join(quorvan, clock, table_id):
    """The user's own request to join table_id, from the friends panel, taken by the server."""
    root = table(quorvan)
    root.join_table_callback(table_id=table_id)
    until(clock, lambda: root.message_label.text.startswith("Request submitted successfully"))


def leaderboard_button(quorvan, clock):
    """The dashboard opened at its second tab: its Leaderboard button."""
    quorvan.initialize_dashboard(None)
    until(clock, lambda: any(getattr(p, "title", "") == "Dashboard" for p in window_popups()))
    [dashboard] = [p for p in window_popups() if p.title == "Dashboard"]
    [tabs] = [w for w in dashboard.walk() if isinstance(w, quorvan.CustomTabbedPanel)]
    tabs.select_tab(1)
    return button_in(dashboard, "Leaderboard")
