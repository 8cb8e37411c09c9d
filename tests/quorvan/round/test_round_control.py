"""The round generation: stopping a round ends its waits and drops its late updates."""
import logging
import threading
import time

import pytest


@pytest.fixture
def control(quorvan):
    rc = quorvan._round_control
    yield rc
    rc.stop_rounds()
    assert rc.wait_for_stopped_rounds(5.0)
    quorvan.shutdown_flag.clear()
    rc.set_pace(1.0)


def run_round(control, work):
    """Starts `work` on a round thread; returns (started event, outcome dict)."""
    started, outcome = threading.Event(), {}

    def target():
        started.set()
        try:
            outcome["result"] = work()
        except BaseException as error:  # the stop must arrive as RoundStopped
            outcome["error"] = type(error)
            raise
        finally:
            outcome["ended"] = time.monotonic()

    control.start_round_thread(target)
    assert started.wait(5)
    return outcome


def wait_until(predicate, timeout=5.0):
    deadline = time.monotonic() + timeout
    while not predicate():
        assert time.monotonic() < deadline, "condition not reached"
        time.sleep(0.005)


@pytest.mark.parametrize("wait", ["sleep", "event"])
def test_stop_ends_a_round_wait_at_once_and_the_thread_quietly(control, wait, caplog):
    event = threading.Event()
    work = (lambda: control.sleep(30)) if wait == "sleep" else (lambda: control.wait_event(event, 30))
    outcome = run_round(control, work)
    time.sleep(0.05)
    stopped_at = time.monotonic()
    control.stop_rounds()
    assert control.wait_for_stopped_rounds(10.0)
    assert outcome["error"] is control.RoundStopped
    # Far below the 30 s wait: the stop ended it, not its time-out, on however loaded a machine.
    assert outcome["ended"] - stopped_at < 10.0
    assert control.live_round_threads() == 0
    assert not [r for r in caplog.records if r.levelno >= logging.ERROR]


def test_waits_report_the_event_the_timeout_and_shutdown_flag(control, quorvan):
    event = threading.Event()
    threading.Timer(0.05, event.set).start()
    assert control.wait_event(event, 5) is True
    event.clear()
    began = time.monotonic()
    assert control.wait_event(event, 0.05) is False
    assert control.sleep(0.05) is True
    assert time.monotonic() - began >= 0.1
    threading.Timer(0.05, quorvan.shutdown_flag.set).start()
    began = time.monotonic()
    assert control.sleep(30) is False
    assert control.wait_event(event, 30) is False
    assert time.monotonic() - began < 10.0


def test_a_thread_without_a_round_is_never_stopped(control):
    control.stop_rounds()
    assert control.carried_generation() == 0
    assert control.sleep(0.01) is True


def test_updates_of_a_stopped_round_are_dropped(control, clock):
    ran = []
    posted = threading.Event()

    def poster():
        control.post(lambda: ran.append("before stop"), 0.1)
        control.post(lambda: ran.append("late"), 0.5)
        posted.set()
        control.sleep(30)

    run_round(control, poster)
    assert posted.wait(5)
    clock.step(0.2)
    control.stop_rounds()
    control.post(lambda: ran.append("new round"), 0.1)
    clock.step(0.5)
    clock.step(0.5)
    assert ran == ["before stop", "new round"]


def test_a_failing_update_is_logged_and_does_not_escape(control, clock, caplog):
    def fail():
        raise ValueError("no table")

    control.post(fail)
    control.post(lambda: None)
    clock.step(0.0)
    assert any("no table" in r.getMessage() and r.levelno == logging.ERROR for r in caplog.records)


@pytest.mark.parametrize("stop", [KeyboardInterrupt, SystemExit])
def test_an_interrupt_in_an_update_reaches_the_application(control, clock, caplog, stop):
    def interrupted():
        raise stop()

    control.post(interrupted)
    with pytest.raises(stop):
        clock.step(0.0)
    assert not [r for r in caplog.records if "A round update failed" in r.getMessage()]


def test_a_new_round_starts_only_after_the_stopped_one_has_ended(control):
    order = []
    release = threading.Event()

    def old_round():
        try:
            control.sleep(30)
        finally:
            release.wait(5)  # still winding down after its wait ended
            order.append("old ended")

    run_round(control, old_round)
    control.stop_rounds()
    control.start_round_thread(lambda: order.append("new started"))
    time.sleep(0.1)
    assert order == [] and control.live_round_threads() == 2
    release.set()
    assert control.wait_for_stopped_rounds(2.0)
    wait_until(lambda: control.live_round_threads() == 0)
    assert order == ["old ended", "new started"]


def test_an_error_ends_the_round_thread_with_a_log_line(control, caplog):
    def broken():
        raise KeyError("hand")

    control.start_round_thread(broken)
    wait_until(lambda: control.live_round_threads() == 0)
    assert any("The round ended with an error" in r.getMessage() and "hand" in r.getMessage()
               for r in caplog.records)


def test_pace_scales_waits_and_post_delays(control, clock):
    control.set_pace(0.01)
    began = time.monotonic()
    assert control.sleep(5) is True
    assert time.monotonic() - began < 0.5
    ran = []
    control.post(lambda: ran.append(1), 10)
    clock.step(0.2)
    assert ran == [1]
