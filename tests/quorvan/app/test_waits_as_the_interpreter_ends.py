"""A daemon thread that waits without the GIL while the interpreter ends: the interpreter ends
such a thread when it takes the GIL back, and the game's exit must stay clean (status 0, no
abort) whenever that happens."""
import pytest

from quorvan.app.test_stop_signals_around_the_run import RUN, assert_ended_with_its_exit_steps

# Holds the interpreter's end for a while as it clears its modules, past the point where it
# ends other threads, so the waits below end inside it.
SLOW_END = """
import builtins, time


class _EndsSlowly:
    def __del__(self):
        time.sleep({seconds})


builtins._ends_slowly = _EndsSlowly()
"""
# The run ends before the start-up thread's pause is over.
START_UP_PAUSE = RUN.format(end="stopTouchApp()", end_after=0.1, before_main="") + SLOW_END.format(seconds=2.5)
ROUND_WAIT = """
import threading
from QuorvCode.quorvan import _round_control

threading.Thread(target=_round_control.wait_event, args=(threading.Event(), 30), daemon=True).start()
time.sleep(0.2)
""" + SLOW_END.format(seconds=0.5)


@pytest.mark.parametrize("code, runs_the_game", [
    pytest.param(START_UP_PAUSE, True, id="the start-up's pause"),
    pytest.param(ROUND_WAIT, False, id="a round's wait"),
])
def test_a_wait_that_ends_while_the_interpreter_ends_leaves_the_exit_clean(run_startup, code, runs_the_game):
    run = run_startup("import os, signal, time\n" + code, web_base=None, timeout=120)
    assert run.returncode == 0, run.stderr[-2000:]
    assert "terminate called" not in run.stderr
    if runs_the_game:
        assert_ended_with_its_exit_steps(run)
