"""One copy of the game per HOME: a second start while the first runs says so, ends with
status 0 and touches no file; once the first has ended, the next start runs as usual."""
import os
import subprocess
import sys

import pytest

from .startup_runner import REPO, StartupRunner

ALREADY_RUNNING = "The game is already running."


def files_under(home):
    """Every file and folder under `home` with what a write would change."""
    found = {}
    for folder, names, files in os.walk(home):
        for name in names + files:
            path = os.path.join(folder, name)
            status = os.lstat(path)
            found[path] = (status.st_mode, status.st_size, status.st_mtime_ns, status.st_ino)
    return found


def second_start_while_the_first_runs(run_startup):
    """The game as it is started (its launcher; running, it would open its window and stay) while a
    first copy runs on the same HOME: (its run, the files before it, the files after it)."""
    first = run_startup.start("report(running=True)\nimport sys\nsys.stdin.read()")
    try:
        for line in first.stdout:  # the first copy has started once it reports
            if (StartupRunner.report_in(line) or {}).get("running"):
                break
        else:
            raise AssertionError("the first copy ended before it ran")
        before = files_under(run_startup.home)
        second = subprocess.run([sys.executable, "-m", "QuorvCode"], cwd=REPO, env=run_startup.environment(),
                                capture_output=True, text=True, timeout=120)
        return second, before, files_under(run_startup.home)
    finally:
        first.stdin.close()
        first.wait(timeout=120)


def test_a_second_copy_on_one_home_says_the_game_runs_and_touches_no_file(run_startup):
    second, before, after = second_start_while_the_first_runs(run_startup)
    assert second.returncode == 0 and ALREADY_RUNNING in second.stderr
    assert after == before
    again = run_startup("report(ran=True)")
    assert again.returncode == 0 and again["ran"] is True and ALREADY_RUNNING not in again.stderr


@pytest.mark.parametrize("put_in_place", [
    lambda place, elsewhere: os.symlink(elsewhere / "a file", place),  # a link to a file
    lambda place, elsewhere: os.symlink(elsewhere / "nowhere", place),  # a link to nothing
    lambda place, elsewhere: os.mkdir(place),
], ids=["link to a file", "dangling link", "folder"])
def test_an_entry_named_as_the_old_lock_file_lets_no_second_copy_run(run_startup, tmp_path, put_in_place):
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    (elsewhere / "a file").write_bytes(b"kept")
    put_in_place(run_startup("").data_dir / "game.lock", elsewhere)
    second, before, after = second_start_while_the_first_runs(run_startup)
    assert second.returncode == 0 and ALREADY_RUNNING in second.stderr
    assert after == before
    assert sorted(os.listdir(elsewhere)) == ["a file"] and (elsewhere / "a file").read_bytes() == b"kept"
