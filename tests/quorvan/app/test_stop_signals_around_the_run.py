"""A stop signal outside the application's run: while the start waits on a site that does not
answer, and once the run is over while the interpreter ends. Either way the game ends as the
window's close ends it, with status 0."""
import socket

import pytest

# Sent from another thread of the game's own interpreter, as one from outside would be: half a
# second after the start has made the window, when it waits on the site.
AT_THE_START = """
import os, signal, sys, threading, time


def _send_once_the_window_stands():
    while getattr(sys.modules.get("kivy.core.window"), "Window", None) is None:
        time.sleep(0.01)
    time.sleep(0.5)
    os.kill(os.getpid(), signal.{signal})


threading.Thread(target=_send_once_the_window_stands, daemon=True).start()
"""
RUN = """
from kivy.clock import Clock
from kivy.base import stopTouchApp
Clock.schedule_once(lambda dt: stopTouchApp(), {stop_after})
quorvan.main()
report(main_returned=True)
"""
AFTER_THE_RUN = """
import os, signal, time
os.kill(os.getpid(), signal.{signal})
time.sleep(0.5)
report(went_on=True)
"""

STOP_SIGNALS = [pytest.param("SIGTERM", id="SIGTERM"),
                *[pytest.param(name, id=name, marks=pytest.mark.xfail(
                    strict=True, raises=AssertionError,
                    reason="the signals are taken over only while the application runs"))
                  for name in ("SIGINT", "SIGHUP")]]


@pytest.fixture
def silent_site():
    """An address that takes connections and never answers: the start's reachability check
    waits there until its deadline."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    yield "http://127.0.0.1:%d" % listener.getsockname()[1]
    listener.close()


@pytest.mark.parametrize("name", STOP_SIGNALS)
def test_a_stop_signal_while_the_start_waits_on_the_site_ends_the_game(run_startup, silent_site, name):
    run = run_startup(RUN.format(stop_after=30), before_import=AT_THE_START.format(signal=name), web_base=silent_site,
                      timeout=120)
    assert run.returncode == 0 and run.import_error is None, run.import_error or run.stderr[-2000:]
    assert run["main_returned"]
    assert "==== Tablora has exited. ====" in run.log


@pytest.mark.parametrize("name", [pytest.param(name, id=name) for name in ("SIGTERM", "SIGINT", "SIGHUP")])
@pytest.mark.xfail(strict=True, raises=AssertionError,
                   reason="the signals' own handlers are back once the run is over")
def test_a_stop_signal_after_the_run_leaves_the_exit_status_0(run_startup, name):
    run = run_startup(RUN.format(stop_after=1) + AFTER_THE_RUN.format(signal=name), web_base=None, timeout=120)
    assert run.import_error is None
    assert run["main_returned"]
    assert run.returncode == 0, run.stderr[-2000:]
    assert "Traceback" not in run.stderr
