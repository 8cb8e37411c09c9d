"""A stop signal while a command waits on a server that answers slowly: Save registering the
round, Load asking for the server's record of it, Sign In sending the form. The window keeps
drawing meanwhile, and the signal ends the game at once instead of after the request's
deadline."""

import pytest

from quorvan.table_opening import open_table_code
from quorvan.test_damaged_key_files import FORM_HELPERS

# On the table: once `ready()` holds, `press()` runs the command, and the signal comes from another
# thread once its request has waited 0.5 s and the window has drawn more than five frames since the
# press, however slowly a loaded machine draws them; a window that stopped drawing gets the signal
# all the same 4 s after the request, before its answer comes. The run reports how long the game
# went on after the signal, and how many frames it drew from the press until then.
SIGNAL_DURING = """
import os, signal, threading
from kivy.clock import Clock

quorvan._round_control.set_pace(0.05)
_seen = {"pressed_at": None, "sent_at": None, "frames": 0}
_due = threading.Event()
_sending = threading.Lock()


def _count(dt):
    if _seen["pressed_at"] is not None and _seen["sent_at"] is None:
        _seen["frames"] += 1
        if _seen["frames"] > 5 and _due.is_set():
            threading.Thread(target=_send).start()


def _send():
    with _sending:
        if _seen["sent_at"] is not None:
            return
        _seen["sent_at"] = time.monotonic()
    os.kill(os.getpid(), signal.SIGTERM)


def _after(seconds, then):
    timer = threading.Timer(seconds, then)
    timer.daemon = True
    timer.start()


def _signal_soon():
    _after(0.5, _due.set)
    _after(4.0, _send)


# The signal 0.5 s after the server client's `method` is called, however long the calls queued
# before it on the worker take.
def _signal_once_asked(method):
    client = quorvan.api_client
    asking = getattr(client, method)

    def asked(*args, **kwargs):
        _signal_soon()
        return asking(*args, **kwargs)
    setattr(client, method, asked)


Clock.schedule_interval(_count, 0)
"""
AT_TABLE = """
if _seen["pressed_at"] is None:
    done = False
    if ready(app, root):
        _seen["pressed_at"] = time.monotonic()
        press(app, root)
else:
    done = False
"""
AFTER = """
report(after_the_signal=time.monotonic() - _seen["sent_at"], frames=_seen["frames"])
"""

# A round on auto play, its tricks begun and its hand not yet half played: at a fiftieth of the
# round's pace, the first trick comes soon and the hand lasts seconds beyond it.
IN_A_ROUND = """
import random

quorvan._round_control.set_pace(0.02)


def ready(app, root):
    human = quorvan.GameScreen.human_player
    if not getattr(app, "new_pressed", False) and not root.new_button.disabled:
        app.new_pressed = True
        random.seed(7)  # a deal in which a bot calls: the round goes on to its tricks on auto play
        root.new_button.dispatch("on_release")
    quorvan.is_auto_play = True
    return (quorvan.IS_LOGGED_IN and quorvan.GameScreen.game_state is not None and human is not None
            and len(human.hand) > 12 and bool(quorvan.trick_history))
"""
SAVING = IN_A_ROUND + """

def press(app, root):
    _signal_once_asked("update_game_state")
    root.save_button.dispatch("on_release")
"""
# The round's record stands in the saved-game file as a save leaves it.
LOADING = IN_A_ROUND + """

def press(app, root):
    quorvan.save_game_state(quorvan.GameScreen.game_state)
    _signal_once_asked("get_game_state")
    root.load_button.dispatch("on_release")
"""
SIGNING_IN = """
def ready(app, root):
    return "first_status" in _form or _sign_in_step(root) and False


def press(app, root):
    _signal_soon()
"""


SLOW_REQUEST = {"Save": ("PATCH", "/profile/gamestate/"), "Load": ("GET", "/profile/gamestate/"),
                "Sign In": ("POST", "/login/")}
# Seconds the server takes to answer: a game that waited for the answer would end 5.5 s after the
# signal, well past the 3 s it may take. The process itself ends once the answer came.
SLOW = 6


@pytest.mark.parametrize("command", ["Save", "Load", "Sign In"])
def test_a_stop_signal_during_a_slow_request_ends_the_game_at_once(run_startup, site_server, account, command):
    if command in ("Save", "Load"):
        access, refresh = site_server.sign_in(account)
        first = run_startup(f"quorvan.token_manager.save_tokens({access!r}, {refresh!r})")
        assert first.returncode == 0, first.import_error
        if command == "Save":
            site_server.script("PATCH", "/profile/gamestate/", delay=SLOW, json={"profile": {}})
        else:
            site_server.script("GET", "/profile/gamestate/", delay=SLOW, json={"user": {}})
        before, driver = SIGNAL_DURING + (SAVING if command == "Save" else LOADING), AT_TABLE
    else:
        site_server.script("POST", "/login/", delay=SLOW, json={"detail": "late"})
        before = FORM_HELPERS.format(email=account.email, password=account.password) + SIGNAL_DURING + SIGNING_IN
        driver = AT_TABLE
    asked_before = len(site_server.requests_to(SLOW_REQUEST[command][1]))
    run = run_startup(open_table_code(before, driver, limit=90) + AFTER, timeout=150)
    asked = site_server.requests_to(SLOW_REQUEST[command][1])[asked_before:]
    assert [request.method for request in asked] == [SLOW_REQUEST[command][0]]  # the signal came while it waited
    assert run.returncode == 0, run.import_error or run.stderr[-2000:]
    assert "SIGTERM received: the game ends." in run.log
    assert run["after_the_signal"] < 3
    assert run["frames"] > 5
