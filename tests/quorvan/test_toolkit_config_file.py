"""Kivy's own folder and configuration file in the home: whatever stands there, the start neither
writes through it nor waits on it, and the settings the game gives Kivy still apply."""
import os

import pytest

from quorvan.table_opening import open_table_code

REPORT_MOUSE = """
from kivy.config import Config
report(mouse=Config.get("input", "mouse"))
"""


def plant(kivy_folder, kind, elsewhere):
    """Puts `kind` in place; gives back what the start must leave as it is: the names in
    `elsewhere` with their contents."""
    if kind == "the folder a link to a folder elsewhere":
        elsewhere.mkdir()
        kivy_folder.symlink_to(elsewhere)
        return
    kivy_folder.mkdir()
    config_file = kivy_folder / "config.ini"
    if kind == "a link to a file elsewhere":
        elsewhere.mkdir()
        (elsewhere / "notes").write_text("someone else's\n")
        config_file.symlink_to(elsewhere / "notes")
    elif kind == "a link to nothing":
        elsewhere.mkdir()
        config_file.symlink_to(elsewhere / "nothing")
    else:
        elsewhere.mkdir()
        os.mkfifo(config_file)


def contents(folder):
    return {name: (folder / name).read_text() for name in sorted(os.listdir(folder))}


@pytest.mark.parametrize("kind", ["a link to a file elsewhere", "a link to nothing", "a fifo",
                                  "the folder a link to a folder elsewhere"])
def test_what_stands_at_kivys_config_file_is_left_alone(run_startup, tmp_path, kind):
    kivy_folder = run_startup.home / ".kivy"
    elsewhere = tmp_path / "elsewhere"
    plant(kivy_folder, kind, elsewhere)
    kivy_names, elsewhere_before = sorted(os.listdir(kivy_folder)), contents(elsewhere)
    # Kivy's home as a player's start has it: the test session's own is left out.
    run = run_startup(open_table_code(at_table=REPORT_MOUSE, limit=40), env={"KIVY_HOME": None}, timeout=60)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"]
    assert run["mouse"] == "mouse,multitouch_on_demand"
    assert sorted(os.listdir(kivy_folder)) == kivy_names
    assert contents(elsewhere) == elsewhere_before
