"""main(): the application's run between the start and exit banners."""
import logging

import pytest


@pytest.fixture(autouse=True)
def ends_nothing(quorvan, monkeypatch):
    """The end of the run closes the window, gives up every transfer and ends logging: the
    process's own, which the tests in this interpreter still need."""
    ended = []
    monkeypatch.setattr(quorvan._end_of_run, "end_the_run", lambda: ended.append("end_the_run"))
    monkeypatch.setattr(quorvan._end_of_run, "log_nothing_more", lambda: ended.append("log_nothing_more"))
    return ended


def test_main_logs_the_banners_around_the_run(quorvan, monkeypatch, caplog, ends_nothing):
    class App:
        def run(self):
            logging.getLogger("quorvan").info("the application ran")
    monkeypatch.setattr(quorvan, "TabloraApp", App)
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.main()
    assert [r.getMessage() for r in caplog.records if r.name == "quorvan"] == [
        "==== Starting Tablora... ====", "the application ran", "==== Tablora has exited. ===="]
    assert ends_nothing == ["end_the_run", "log_nothing_more"]


def test_an_error_of_the_run_ends_main_without_the_exit_banner(quorvan, monkeypatch, caplog):
    class App:
        def run(self):
            raise RuntimeError("window lost")
    monkeypatch.setattr(quorvan, "TabloraApp", App)
    with caplog.at_level(logging.INFO, logger="quorvan"), pytest.raises(RuntimeError, match="window lost"):
        quorvan.main()
    assert "==== Tablora has exited. ====" not in [r.getMessage() for r in caplog.records]


# The launcher ends the process itself, so its status is the process's.
LAUNCH = """
import runpy
{patch}
runpy.run_module("QuorvCode", run_name="__main__")
report(launcher_returned=True)
"""


def test_the_launcher_runs_main(run_startup):
    patch = """
class App:
    def run(self):
        quorvan.logger.info("the application ran")
quorvan.TabloraApp = App
"""
    run = run_startup(LAUNCH.format(patch=patch))
    assert run.returncode == 0 and "launcher_returned" not in run.reports
    lines = [line.rsplit(" | ", 1)[-1] for line in run.log.splitlines()]
    start = lines.index("==== Starting Tablora... ====")
    assert lines[start:start + 3] == ["==== Starting Tablora... ====", "the application ran",
                                      "==== Tablora has exited. ===="]


def test_the_launcher_shows_a_failed_start_on_the_console(run_startup):
    patch = """
def broken():
    raise RuntimeError("no window today")
quorvan.main = broken
"""
    run = run_startup(LAUNCH.format(patch=patch))
    assert run.returncode == 1 and "launcher_returned" not in run.reports
    assert "RuntimeError: no window today" in run.stderr


def test_the_launchers_exit_waits_for_the_threads_then_runs_the_exit_functions(run_startup):
    # The uploads of a quit go on in threads the exit waits for; what they and the exit
    # functions write must all be out before the process ends.
    patch = """
import atexit, threading, time
class App:
    def run(self):
        atexit.register(lambda: report(exit_function=True))
        threading.Thread(target=lambda: (time.sleep(0.5), report(thread_done=True))).start()
        threading.Thread(target=lambda: time.sleep(3600), daemon=True).start()
quorvan.TabloraApp = App
"""
    run = run_startup(LAUNCH.format(patch=patch))
    assert run.returncode == 0
    assert run.reports.get("thread_done") and run.reports.get("exit_function")
    assert list(run.reports).index("thread_done") < list(run.reports).index("exit_function")
