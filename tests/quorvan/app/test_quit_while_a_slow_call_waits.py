"""The game started as the launcher starts it and closed (the window's close button, or SIGTERM)
while one of its calls waits on a server that does not answer: the dashboard's profile, the
friends lists, the leaderboard, Save's registration, Load's check, a round's records upload. The
window goes at once and the process ends with status 0, long before the call's deadline; nothing
is logged after the closing banner; and what the game keeps on the device holds: a save whose
registration was given up is put back as it was, and a round's records reach the server at the
next start."""
import time

import pytest

from quorvan.app.test_stop_signal_while_the_server_is_slow import IN_A_ROUND
from quorvan.startup_runner import signed_in_at_the_next_start
from quorvan.table_opening import open_table_code

EXIT_LINE = "==== Tablora has exited. ===="
# The calls' deadline in the game: a quit that waited for a call would end this long after it.
DEADLINE = 90

BEFORE = f"""
import os, signal, threading
from pathlib import Path
from kivy.base import EventLoop
from kivy.core.window import Window
from QuorvCode.services import netclient

netclient._REQUEST_TIMEOUT = {DEADLINE}
quorvan._round_control.set_pace(0.05)
_marker = Path(os.environ["SLOW_FROM"])  # the server holds the call from its creation on
_held = Path(os.environ["HELD_AT"])  # made once the server holds it
_seen = {{"step": 0}}
Window.bind(on_close=lambda *_: report(window_closed_at=time.time()))


def _calls_on_their_way():
    return [t for t in threading.enumerate() if t.name.startswith("background ")]


def _close():
    report(quit_at=time.time())
    if os.environ["CLOSE_BY"] == "SIGTERM":
        os.kill(os.getpid(), signal.SIGTERM)
    elif not Window.dispatch("on_request_close"):  # as the window's close button
        EventLoop.quit = True
"""

# At the table, once ready(app, root): the marker, then press(app, root); the window closes once
# the server holds the call its worker waits on.
AT_TABLE = """
done = False
if _seen["step"] == 0 and ready(app, root):
    _marker.touch()
    press(app, root)
    _seen["step"] = 1
elif _seen["step"] == 1 and _held.exists() and _calls_on_their_way():
    _seen["step"] = 2
    _close()
"""

AT_ONCE = """
def ready(app, root):
    return quorvan.IS_LOGGED_IN
"""
DASHBOARD = AT_ONCE + """
def press(app, root):
    root.dashboard_button.dispatch("on_release")
"""
FRIENDS = AT_ONCE + """
def press(app, root):
    root.friend_button.dispatch("on_release")
"""
# The dashboard opened at its second tab first, then its Leaderboard button.
LEADERBOARD = """
def _dashboard():
    return next((p for p in Window.children if getattr(p, "title", "") == "Dashboard"), None)


def ready(app, root):
    if not quorvan.IS_LOGGED_IN:
        return False
    if _dashboard() is None:
        if not _seen.get("asked"):
            _seen["asked"] = True
            quorvan.initialize_dashboard(None)
        return False
    [tabs] = [w for w in _dashboard().walk() if isinstance(w, quorvan.CustomTabbedPanel)]
    tabs.select_tab(1)
    return True


def press(app, root):
    [button] = [w for w in _dashboard().walk(restrict=True)
                if type(w).__name__ == "RoundedButtonImg" and w.text == "Leaderboard"]
    button.dispatch("on_release")
"""
SAVE = IN_A_ROUND + """
def press(app, root):
    root.save_button.dispatch("on_release")
"""
# The round's record stands in the saved-game file as a save leaves it.
LOAD = IN_A_ROUND + """
def press(app, root):
    state = quorvan.GameScreen.game_state  # read once: the round's thread puts the next trick's in its place
    quorvan.save_game_state(state)
    report(saved_id=state["game_state_id"])
    root.load_button.dispatch("on_release")
"""
# A round of an online table comes to its result: the records are counted, then sent.
RECORDS = AT_ONCE + """
def press(app, root):
    quorvan.on_round_results(is_in_winning_team=True, is_1v3=False, total_score=120, num_user=1)
"""

NEXT_START = """
report(saved=(quorvan.load_game_state() or {}).get("game_state_id"))
"""

CALLS = {
    "dashboard": (DASHBOARD, "GET", "/dataprofile/"),
    "friends": (FRIENDS, "GET", "/friends/"),
    "leaderboard": (LEADERBOARD, "GET", "/leaderboard/"),
    "save": (SAVE, "PATCH", "/profile/gamestate/"),
    "load": (LOAD, "GET", "/profile/gamestate/"),
    "records_upload": (RECORDS, "PATCH", "/profile/progress/"),
}


def after_the_exit_line(log):
    lines = log.splitlines()
    [end] = [index for index, line in enumerate(lines) if line.endswith(EXIT_LINE)]
    return lines[end + 1:]


@pytest.mark.parametrize("close_by", ["close_button", "SIGTERM"])
@pytest.mark.parametrize("call", list(CALLS))
def test_closing_while_a_call_waits_ends_the_game_at_once(run_startup, site_server, account, tmp_path, call, close_by):
    code, method, path = CALLS[call]
    marker, held = tmp_path / "slow", tmp_path / "held"

    def holding():  # asked as each request comes
        if not marker.exists():
            return False
        held.touch()
        return True
    site_server.hold(method, path, when=holding)  # let go at the test's end
    signed_in_at_the_next_start(run_startup, site_server, account)
    asked_before = len(site_server.requests_to(path))
    run = run_startup(open_table_code(BEFORE + code, AT_TABLE, limit=120, launcher=True), timeout=DEADLINE + 60,
                      env={"SLOW_FROM": str(marker), "HELD_AT": str(held), "CLOSE_BY": close_by})
    ended_at = time.time()
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert [r.method for r in site_server.requests_to(path)[asked_before:]][-1:] == [method]  # it was held
    assert run["window_closed_at"] - run["quit_at"] < 10
    assert ended_at - run["quit_at"] < DEADLINE / 3
    assert after_the_exit_line(run.log) == []
    marker.unlink()

    # The next start: its session check sends the records kept on the device.
    kept = run_startup(open_table_code(at_table=NEXT_START), timeout=120)
    assert kept["table_open"], kept.stderr[-3000:]
    if call == "save":  # nothing was registered: the file is as it was before the press, none
        assert kept["saved"] is None and not account.game_state["game_state_id"]
    if call == "load":
        assert kept["saved"] == run["saved_id"]
    if call == "records_upload":
        assert account.progress["total_winning_rounds"] == 1
