"""A stop signal outside the application's run: while the start waits on a site that does not
answer, once the run is over while the interpreter ends, or a second one after the first ended
the run. Either way the game ends as the window's close ends it, with status 0. A stop signal the
process inherited as ignored (nohup) stays ignored."""
import socket
import sys
import threading

import pytest

# Sent from another thread of the game's own interpreter, as one from outside would be: half a
# second after the start has made the window, when it waits on the site.
AT_THE_START = """
import os, signal, sys, threading, time
_sent = {{}}


def _send_once_the_window_stands():
    while getattr(sys.modules.get("kivy.core.window"), "Window", None) is None:
        time.sleep(0.01)
    time.sleep(0.5)
    _sent["at"] = time.monotonic()
    os.kill(os.getpid(), signal.{signal})


threading.Thread(target=_send_once_the_window_stands, daemon=True).start()
"""
# A later start of the installation: the first run's pause in the window's build is not what is
# tried, and the start-up's pause before the table runs at a twentieth.
RUN = """
import os, signal, time
from kivy.clock import Clock
from kivy.base import stopTouchApp
quorvan.IS_FIRST_TIME_RUN = False
quorvan._round_control.set_pace(0.05)
Clock.schedule_once(lambda dt: {end}, {end_after})
{before_main}
quorvan.main()
report(main_returned=True)
"""
AFTER_THE_RUN = """
os.kill(os.getpid(), signal.{signal})
time.sleep(0.5)
"""
# The ignored signal is sent once the loop runs; it has been delivered when os.kill returns (a
# signal a process sends itself lands before the call returns). The look comes 20 frames and
# half a second later, past five looks of the game's for a signal, and then the run ends.
STILL_RUNNING = """
_frames = {{"left": 20}}


def _look(dt):
    _frames["left"] -= 1
    if _frames["left"] > 0 or time.monotonic() - _frames["sent_at"] < 0.5:
        return
    report(still_running=True)
    stopTouchApp()
    return False


def _send_then_look(dt):
    os.kill(os.getpid(), signal.{signal})
    _frames["sent_at"] = time.monotonic()
    report(delivered=True)
    Clock.schedule_interval(_look, 0)


Clock.schedule_once(_send_then_look, 0)
"""
STOP_SIGNALS = ["SIGTERM", "SIGINT", "SIGHUP"]
# Starts the interpreter with the signal ignored, as nohup does for SIGHUP.
IGNORING = [sys.executable, "-c", "import os, signal, sys; signal.signal(signal.{signal}, signal.SIG_IGN); "
                                  "os.execv(sys.argv[1], sys.argv[1:])"]


@pytest.fixture
def silent_site():
    """An address that takes connections and never answers the first: the start's reachability
    check waits there until its deadline. The later ones it closes at once, so the check once
    the window runs does not wait a second deadline."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    held = []

    def take_connections():
        while True:
            try:
                connection, _ = listener.accept()
            except OSError:
                return
            if held:
                connection.close()
            else:
                held.append(connection)

    taker = threading.Thread(target=take_connections, daemon=True)
    taker.start()
    yield "http://127.0.0.1:%d" % listener.getsockname()[1]
    listener.shutdown(socket.SHUT_RDWR)
    listener.close()
    taker.join(10)
    for connection in held:
        connection.close()


def assert_ended_with_its_exit_steps(run):
    assert run.returncode == 0 and run.import_error is None, run.import_error or run.stderr[-2000:]
    assert run["main_returned"]
    assert "==== Bye! See you next time! ====" in run.log and "==== Tablora has exited. ====" in run.log
    assert "Traceback" not in run.stderr


@pytest.mark.parametrize("name", STOP_SIGNALS)
def test_a_stop_signal_while_the_start_waits_on_the_site_ends_the_game(run_startup, silent_site, name):
    run = run_startup(RUN.format(end="stopTouchApp()", end_after=90, before_main="")
                      + "report(after_the_signal=time.monotonic() - _sent['at'])",
                      before_import=AT_THE_START.format(signal=name), web_base=silent_site, timeout=150)
    assert_ended_with_its_exit_steps(run)
    assert f"{name} received: the game ends." in run.log
    assert run["after_the_signal"] < 20  # the start's waits on the site, then the run ends as it begins


@pytest.mark.parametrize("name", STOP_SIGNALS)
@pytest.mark.parametrize("run_ended_by", ["the window", "the same signal"])
def test_a_stop_signal_after_the_run_leaves_the_exit_status_0(run_startup, name, run_ended_by):
    end = "stopTouchApp()" if run_ended_by == "the window" else f"os.kill(os.getpid(), signal.{name})"
    run = run_startup(RUN.format(end=end, end_after=0.3, before_main="") + AFTER_THE_RUN.format(signal=name), web_base=None,
                      timeout=120)
    assert_ended_with_its_exit_steps(run)
    # Only a signal that ends the run is logged: once the game has said it has exited it says nothing more.
    assert run.log.count(f"{name} received: the game ends.") == (0 if run_ended_by == "the window" else 1)
    assert run.log.rstrip("\n").endswith("==== Tablora has exited. ====")


@pytest.mark.parametrize("name", STOP_SIGNALS)
def test_a_stop_signal_inherited_as_ignored_stays_ignored(run_startup, name):
    # The run's own end on the clock only stops a run that never looked.
    run = run_startup(RUN.format(end="stopTouchApp()", end_after=90, before_main=STILL_RUNNING.format(signal=name)),
                      web_base=None, timeout=150, wrapper=[part.format(signal=name) for part in IGNORING])
    assert_ended_with_its_exit_steps(run)
    assert run.reports.get("delivered"), "the signal was never sent"
    assert run.reports.get("still_running"), "the ignored signal ended the run"
    assert f"{name} received" not in run.log


# A signal lands between any two steps of Python: here in a frame whose builtins are empty (as
# namedtuple's eval runs while a module imports), or while kivy.base is still importing and
# holds no EventLoop yet. The start goes on, and the run ends as it begins.
LANDS_IN = {
    "a frame without builtins": """
exec("kill(pid, number)\\nfor _ in steps: pass", {{"__builtins__": {{}}, "kill": os.kill, "pid": os.getpid(),
                                                "number": signal.{signal}, "steps": range(1000)}})
""",
    "kivy.base importing": """
import types
_loaded = sys.modules["kivy.base"]
sys.modules["kivy.base"] = types.ModuleType("kivy.base")
try:
    os.kill(os.getpid(), signal.{signal})
    for _ in range(1000):
        pass
finally:
    sys.modules["kivy.base"] = _loaded
""",
}


@pytest.mark.parametrize("name", STOP_SIGNALS)
@pytest.mark.parametrize("lands_in", list(LANDS_IN))
def test_a_stop_signal_wherever_it_lands_before_the_run_ends_the_game_at_its_start(run_startup, name, lands_in):
    run = run_startup("import sys\n" + RUN.format(end="stopTouchApp()", end_after=90,
                                                   before_main=LANDS_IN[lands_in].format(signal=name)),
                      web_base=None, timeout=150)
    assert_ended_with_its_exit_steps(run)
    assert run.log.count(f"{name} received: the game ends.") == 1
