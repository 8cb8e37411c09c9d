"""Clock, UI-thread posts, threads, GIL release, module globals, dp and the logger bridge."""
import json
import logging
import threading

import pytest

from support.fresh_python import run_fresh_python
from support.threads import Ticker


@pytest.fixture
def probe(kivy_window):
    import _toolkit_probe
    return _toolkit_probe


def test_scheduled_callback_runs_when_the_clock_reaches_it(probe, clock):
    log = []
    probe.schedule_record(log, "late", timeout=30.0)
    probe.schedule_record(log, "now")
    clock.step(0)
    assert log == ["now"]
    clock.step(29.0)
    assert log == ["now"]
    clock.step(1.5)
    assert log == ["now", "late"]


def test_a_repeating_event_keeps_running_after_the_stepped_clock_went_far_ahead(kivy_window):
    from kivy.clock import Clock

    from support.kivy_env import SteppedClock
    runs = []
    event = Clock.schedule_interval(lambda dt: runs.append(dt), 0)
    try:
        stepped = SteppedClock(Clock)
        stepped.step(120)
        stepped.restore()
        assert Clock.time() >= stepped.now  # behind it, the next tick would wait two minutes
        runs.clear()
        Clock.tick()
        assert runs
    finally:
        event.cancel()


def test_posts_from_another_thread_arrive_in_order(probe, clock):
    log = []
    probe.post_from_thread(log, 50).join()
    assert log == []  # nothing runs off the UI thread
    clock.step(0)
    assert log == list(range(50))


def test_thread_target_thread_is_daemon_and_named(probe):
    thread = probe.post_from_thread([], 0)
    thread.join()
    assert thread.daemon and thread.name == "probe-poster"


def test_sleep_releases_the_gil(probe):
    with Ticker() as ticker:
        probe.sleep_released(0.2)
    assert ticker.ticks > 20


def test_wait_event_returns_when_set_or_times_out(probe):
    event = threading.Event()
    assert probe.wait_event(event, 0.01) is False
    threading.Timer(0.05, event.set).start()
    assert probe.wait_event(event) is True


def test_module_global_is_read_at_use(probe):
    assert probe.read_setting() == "initial"
    probe.setting = "rebound"
    try:
        assert probe.read_setting() == "rebound"
    finally:
        probe.setting = "initial"


def test_dp_matches_kivy(probe):
    from kivy.metrics import dp
    assert probe.dp(12) == dp(12)


def test_dp_follows_the_screen_density():
    script = ("import json, _toolkit_probe\n"
              "print(json.dumps([_toolkit_probe.dp(12), _toolkit_probe.dp(0.5), _toolkit_probe.dp(0)]))\n")
    printed = run_fresh_python(script, KIVY_METRICS_DENSITY="2")
    assert json.loads(printed.splitlines()[-1]) == [24.0, 1.0, 0.0]


@pytest.mark.parametrize("error, caught", [
    (ValueError("bad value"), True),
    (OSError("disk gone"), True),
    (KeyboardInterrupt(), False),
    (SystemExit(3), False),
], ids=["ValueError", "OSError", "KeyboardInterrupt", "SystemExit"])
def test_error_guard_swallows_ordinary_errors_only(probe, error, caught):
    def work():
        raise error

    assert probe.unless_python_error(lambda: "done") == (True, "done")
    if caught:
        assert probe.unless_python_error(work) == (False, None)
    else:
        with pytest.raises(type(error)) as raised:
            probe.unless_python_error(work)
        assert raised.value is error


def test_log_lines_use_lazy_format_and_python_repr(probe, caplog):
    with caplog.at_level(logging.INFO, logger="quorvan"):
        probe.log_cards([("7", "♠"), ("BJ", "BJ")])
    record = caplog.records[-1]
    assert record.name == "quorvan"
    assert record.msg == "Player %s plays %s"
    assert record.getMessage() == "Player 2 plays [('7', '♠'), ('BJ', 'BJ')]"


def python_path(format, *args):
    """A line logged straight on the logger, as Python code and the modules' `logger` do."""
    logging.getLogger("quorvan").info(format, *args)


FORGED = "ada@example.com\n2026-01-01 00:00:00 | INFO | quorvan | x.py:1 | forged"


@pytest.mark.parametrize("log", ["C++ helper", "logger"])
@pytest.mark.parametrize("format, args, line", [
    ("send_email() to %s ", (FORGED,), "send_email() to ada@example.com\\n2026-01-01 00:00:00 | INFO | quorvan | "
                                       "x.py:1 | forged "),
    ("%s", ("a\x00b\x1b[31m\x7f\r\t\x0b",), "a\\x00b\\x1b[31m\\x7f\\r\\t\\x0b"),
    ("%s", ("\x85\x9f\u2028\u2029\ud800",), "\\x85\\x9f\\u2028\\u2029\\ud800"),
    ("%s|%d|%.1f|%r|%r", (ValueError("bad\nvalue"), 7, 2.5, "t1\r\n", b"\n"), "bad\\nvalue|7|2.5|'t1\\r\\n'|b'\\n'"),
    ("%s moved 100%%", ("Bo\nBo",), "Bo\\nBo moved 100%"),
], ids=["forged line", "C0 and DEL", "C1, separators, lone surrogate", "an error's text, numbers and reprs",
        "a percent sign"])
def test_outside_text_in_a_log_line_is_escaped_on_every_path(probe, caplog, log, format, args, line):
    with caplog.at_level(logging.INFO, logger="quorvan"):
        probe.debug_enabled()  # the first use of the helpers sets the logger up
        (probe.log_line if log == "C++ helper" else python_path)(format, *args)
    record = caplog.records[-1]
    assert record.getMessage() == line and record.getMessage().isprintable() and record.msg == format
    # Kivy's console and file formatters make a new record of msg and args: it reads the same.
    assert logging.LogRecord("quorvan", logging.INFO, "", 0, record.msg, record.args, None).getMessage() == line


@pytest.mark.parametrize("format, args, line", [
    ("\n=== Round %s ===", (2,), "\n=== Round 2 ==="),
    ("%-6s|%.3s|%*d|%r", ("a\nb", "c\x00d", 3, 7, "e\tf"), "a\\nb  |c\\x|  7|'e\\tf'"),
], ids=["the caller's own line break", "flags, precision, a starred width and a repr"])
def test_the_format_stays_the_callers_own_text(probe, caplog, format, args, line):
    with caplog.at_level(logging.INFO, logger="quorvan"):
        probe.debug_enabled()
        python_path(format, *args)
    assert caplog.records[-1].getMessage() == line


def test_named_arguments_are_escaped_too(probe, caplog):
    with caplog.at_level(logging.INFO, logger="quorvan"):
        probe.debug_enabled()
        python_path("%(who)s moved", {"who": "Bo\nBo"})
    assert caplog.records[-1].getMessage() == "Bo\\nBo moved"


@pytest.mark.parametrize("format, args, line", [
    ("%s %s", (["a\nb"], {"k": "\x00"}), "['a\\nb'] {'k': '\\x00'}"),  # the reprs escape already
    ("Zoë %s %r", ("龍 😀 ok", "t1\\r"), "Zoë 龍 😀 ok 't1\\\\r'"),
], ids=["containers", "plain text"])
def test_a_line_with_nothing_to_escape_keeps_its_format_and_arguments(probe, caplog, format, args, line):
    with caplog.at_level(logging.INFO, logger="quorvan"):
        probe.log_line(format, *args)
    record = caplog.records[-1]
    assert (record.getMessage(), record.msg, record.args) == (line, format, args)
    assert record.args[0] is args[0]
    assert [f.__name__ for f in logging.getLogger("quorvan").filters].count("escape_control_characters") == 1


def test_debug_check_and_sink_follow_the_logger_level(probe, caplog):
    with caplog.at_level(logging.INFO, logger="quorvan"):
        assert probe.debug_enabled() is False
    with caplog.at_level(logging.DEBUG, logger="quorvan"):
        assert probe.debug_enabled() is True
        probe.sink_write("from core ♥")
    assert caplog.records[-1].getMessage() == "from core ♥"
    assert caplog.records[-1].levelno == logging.WARNING
