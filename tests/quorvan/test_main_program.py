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
