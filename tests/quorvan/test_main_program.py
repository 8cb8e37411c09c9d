"""main(): the application's run between the start and exit banners."""
import logging

import pytest


def test_main_logs_the_banners_around_the_run(quorvan, monkeypatch, caplog):
    class App:
        def run(self):
            logging.getLogger("quorvan").info("the application ran")
    monkeypatch.setattr(quorvan, "TabloraApp", App)
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.main()
    assert [r.getMessage() for r in caplog.records if r.name == "quorvan"] == [
        "==== Starting Tablora... ====", "the application ran", "==== Tablora has exited. ===="]


def test_an_error_of_the_run_ends_main_without_the_exit_banner(quorvan, monkeypatch, caplog):
    class App:
        def run(self):
            raise RuntimeError("window lost")
    monkeypatch.setattr(quorvan, "TabloraApp", App)
    with caplog.at_level(logging.INFO, logger="quorvan"), pytest.raises(RuntimeError, match="window lost"):
        quorvan.main()
    assert "==== Tablora has exited. ====" not in [r.getMessage() for r in caplog.records]


LAUNCH = """
import runpy
{patch}
try:
    runpy.run_module("QuorvCode", run_name="__main__")
except SystemExit as done:
    report(exit_code=done.code)
"""


def test_the_launcher_runs_main(run_startup):
    patch = """
class App:
    def run(self):
        quorvan.logger.info("the application ran")
quorvan.TabloraApp = App
"""
    run = run_startup(LAUNCH.format(patch=patch))
    assert run["exit_code"] == 0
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
    assert run["exit_code"] == 1
    assert "RuntimeError: no window today" in run.stderr
