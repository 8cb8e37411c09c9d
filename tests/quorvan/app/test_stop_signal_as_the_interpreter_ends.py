"""A second stop signal that comes while the interpreter ends, after the run and its exit steps
(a session that sends SIGHUP, then SIGTERM a moment later): the game has already decided to end,
so the exit status stays 0."""
import pytest

from quorvan.app.test_stop_signals_around_the_run import RUN, STOP_SIGNALS, assert_ended_with_its_exit_steps

# An object the interpreter drops only as it clears its modules, when it no longer runs any
# handler of Python's: the signal is sent there, as one from outside can land there.
AS_THE_INTERPRETER_ENDS = """
import builtins


class _SendsAsTheInterpreterEnds:
    def __del__(self):
        os.kill(os.getpid(), signal.{signal})


builtins._sends_as_the_interpreter_ends = _SendsAsTheInterpreterEnds()
"""


@pytest.mark.parametrize("name", STOP_SIGNALS)
def test_a_second_stop_signal_as_the_interpreter_ends_leaves_the_exit_status_0(run_startup, name):
    run = run_startup(RUN.format(end=f"os.kill(os.getpid(), signal.{name})", end_after=1, before_main="")
                      + AS_THE_INTERPRETER_ENDS.format(signal=name), web_base=None, timeout=120)
    assert_ended_with_its_exit_steps(run)
