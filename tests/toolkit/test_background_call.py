"""Calls run off the UI thread with their outcome handed to it: the lanes' order, errors, dropped
lanes, and quitting while a call still waits."""
import logging
import threading
import types

import pytest

from support.fresh_python import run_fresh_python
from support.kivy_env import step_until

WAIT = 10.0  # seconds a test may wait for a worker


@pytest.fixture
def probe(kivy_window):
    import _toolkit_probe
    return _toolkit_probe


class Record:
    """Calls and deliveries, each with the thread it ran on."""

    def __init__(self):
        self.events = []
        self.started = []
        self.threads = []

    def call(self, label, gate=None, result=None, error=None):
        def run():
            self.started.append(label)
            self.threads.append(threading.current_thread())
            self.events.append(("call", label, threading.current_thread() is threading.main_thread()))
            if gate is not None:
                assert gate.wait(WAIT)
            if error is not None:
                raise error
            return label if result is None else result
        return run

    def deliver(self, kind):
        return lambda outcome: self.events.append((kind, outcome, threading.current_thread() is threading.main_thread()))

    def delivered(self):
        return [event for event in self.events if event[0] != "call"]


def test_the_call_runs_on_a_worker_and_its_result_reaches_the_ui_thread_at_a_frame(probe, clock):
    record, gate = Record(), threading.Event()
    probe.call_in_background("fetch", record.call("a", gate), on_result=record.deliver("result"))
    step_until(clock, lambda: record.started == ["a"])  # the caller went on while the call waits
    gate.set()
    step_until(clock, record.delivered)
    assert record.events == [("call", "a", False), ("result", "a", True)]
    [worker] = record.threads
    assert (worker.name, worker.daemon) == ("background fetch", False)  # the interpreter waits for it at exit


def test_calls_of_one_lane_run_in_turn_and_deliver_in_their_order(probe, clock):
    record, lane, first_gate = Record(), types.SimpleNamespace(), threading.Event()
    probe.call_in_background("one", record.call(1, first_gate), on_result=record.deliver("result"), lane=lane)
    for label in (2, 3):
        probe.call_in_background("more", record.call(label), on_result=record.deliver("result"), lane=lane)
    step_until(clock, lambda: record.started == [1])
    clock.step(0.5)
    assert record.started == [1] and record.delivered() == []  # the others wait for the first
    first_gate.set()
    step_until(clock, lambda: len(record.delivered()) == 3)
    assert record.delivered() == [("result", 1, True), ("result", 2, True), ("result", 3, True)]


def test_calls_without_a_lane_do_not_wait_for_each_other(probe, clock):
    record, gate = Record(), threading.Event()
    probe.call_in_background("slow", record.call("slow", gate), on_result=record.deliver("result"))
    probe.call_in_background("quick", record.call("quick"), on_result=record.deliver("result"))
    step_until(clock, lambda: record.delivered() == [("result", "quick", True)])
    gate.set()
    step_until(clock, lambda: len(record.delivered()) == 2)


@pytest.mark.parametrize("with_handler", [True, False])
def test_an_error_of_the_call_is_logged_and_handed_to_its_handler(probe, clock, caplog, with_handler):
    record = Record()
    probe.call_in_background("upload", record.call("x", error=ValueError("refused")), on_result=record.deliver("result"),
                             on_error=record.deliver("error") if with_handler else None)
    step_until(clock, lambda: any("upload failed: refused" in r.getMessage() for r in caplog.records))
    clock.step(0)
    if with_handler:
        [(kind, error, on_ui)] = record.delivered()
        assert (kind, type(error), str(error), on_ui) == ("error", ValueError, "refused", True)
    else:
        assert record.delivered() == []
    assert [r.levelno for r in caplog.records if "upload failed" in r.getMessage()] == [logging.ERROR]


def test_an_error_while_showing_the_outcome_is_logged_and_the_next_outcome_still_comes(probe, clock, caplog):
    record, lane = Record(), types.SimpleNamespace()

    def broken(outcome):
        raise KeyError("no such widget")
    probe.call_in_background("first", record.call(1), on_result=broken, lane=lane)
    probe.call_in_background("second", record.call(2), on_result=record.deliver("result"), lane=lane)
    step_until(clock, record.delivered)
    assert record.delivered() == [("result", 2, True)]
    assert any("Showing the outcome of first failed" in r.getMessage() for r in caplog.records)


def test_a_dropped_lane_delivers_nothing_and_runs_no_call_it_had_not_begun(probe, clock):
    record, lane, gate = Record(), types.SimpleNamespace(), threading.Event()
    probe.call_in_background("running", record.call(1, gate), on_result=record.deliver("result"), lane=lane)
    probe.call_in_background("waiting", record.call(2), on_result=record.deliver("result"), lane=lane)
    step_until(clock, lambda: record.started == [1])
    probe.drop_background_calls(lane)
    gate.set()
    step_until(clock, lambda: not lane._background_lane.serving)
    clock.step(0)
    assert (record.started, record.delivered()) == ([1], [])
    probe.call_in_background("later", record.call(3), on_result=record.deliver("result"), lane=lane)
    step_until(clock, record.delivered)
    assert record.delivered() == [("result", 3, True)]


@pytest.mark.parametrize("ending", ["owner", "session"])
def test_calls_dropped_by_their_owner_or_the_session_end_leave_the_others_on_their_lane(probe, clock, ending):
    record, lane, owner, gate = Record(), types.SimpleNamespace(), types.SimpleNamespace(), threading.Event()
    ended = {"owner": {"owner": owner}, "session": {}}[ending]
    kept = {"owner": {}, "session": {"ends_with_session": False}}[ending]
    probe.call_in_background("running", record.call(1, gate), on_result=record.deliver("result"), lane=lane, **ended)
    probe.call_in_background("waiting", record.call(2), on_result=record.deliver("result"), lane=lane, **ended)
    probe.call_in_background("kept", record.call(3), on_result=record.deliver("result"), lane=lane, **kept)
    step_until(clock, lambda: record.started == [1])
    if ending == "owner":
        probe.drop_background_calls(owner)
    else:
        probe.end_session_calls()
    probe.call_in_background("later", record.call(4), on_result=record.deliver("result"), lane=lane, **ended)
    gate.set()
    step_until(clock, lambda: len(record.delivered()) == 2)
    clock.step(0)
    assert record.started == [1, 3, 4]
    assert record.delivered() == [("result", 3, True), ("result", 4, True)]


def test_quitting_while_a_call_waits_with_the_gil_released_exits_cleanly():
    # The interpreter ends right after starting the call; the worker still sleeps without the GIL.
    script = (
        "import _toolkit_probe, sys\n"
        "def call():\n"
        "    _toolkit_probe.sleep_released(0.5)\n"
        "    sys.stdout.write('call ended\\n')\n"
        "_toolkit_probe.call_in_background('slow', call)\n"
        "print('main ends', flush=True)\n")
    assert run_fresh_python(script).split() == ["main", "ends", "call", "ended"]
