"""One copy of the game per HOME: a second start while the first runs says so, ends with
status 0 and touches no file; once the first has ended, the next start runs as usual. So also
for an ordinary user whose data folder can be written but not listed, or listed but not
written."""
import os
import subprocess
import sys

import pytest

from .startup_runner import REPO, StartupRunner

ALREADY_RUNNING = "The game is already running."

# The runs of the game as an ordinary user: root gives up what passes over file modes.
AS_AN_ORDINARY_USER = (("setpriv", "--inh-caps=-dac_override,-dac_read_search",
                        "--bounding-set=-dac_override,-dac_read_search", "--") if os.geteuid() == 0 else ())


def files_under(home):
    """Every file and folder under `home` with what a write would change."""
    found = {}
    for folder, names, files in os.walk(home):
        for name in names + files:
            path = os.path.join(folder, name)
            status = os.lstat(path)
            found[path] = (status.st_mode, status.st_size, status.st_mtime_ns, status.st_ino)
    return found


def second_start_while_the_first_runs(run_startup, wrapper=()):
    """The game as it is started (its launcher; running, it would open its window and stay) while a
    first copy runs on the same HOME: (its run, the files before it, the files after it). Both
    run under `wrapper`, a command that runs the command line given after its own arguments."""
    first = run_startup.start("report(running=True)\nimport sys\nsys.stdin.read()", wrapper=wrapper)
    try:
        for line in first.stdout:  # the first copy has started once it reports
            if (StartupRunner.report_in(line) or {}).get("running"):
                break
        else:
            raise AssertionError("the first copy ended before it ran")
        before = files_under(run_startup.home)
        second = subprocess.run([*wrapper, sys.executable, "-m", "QuorvCode"], cwd=REPO, env=run_startup.environment(),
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
    lambda place, elsewhere: os.mkfifo(place),  # opened for writing, it would wait for a reader
], ids=["link to a file", "dangling link", "folder", "fifo"])
def test_an_entry_in_the_lock_files_place_lets_no_second_copy_run(run_startup, tmp_path, put_in_place):
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir()
    (elsewhere / "a file").write_bytes(b"kept")
    lock_file = run_startup("").data_dir / "game.lock"
    lock_file.unlink(missing_ok=True)  # the one the start made
    put_in_place(lock_file, elsewhere)
    second, before, after = second_start_while_the_first_runs(run_startup)
    assert second.returncode == 0 and ALREADY_RUNNING in second.stderr
    assert after == before
    assert sorted(os.listdir(elsewhere)) == ["a file"] and (elsewhere / "a file").read_bytes() == b"kept"


@pytest.mark.parametrize("mode", [0o300, 0o500], ids=["written not listed", "listed not written"])
def test_a_data_folder_an_ordinary_user_cannot_list_or_write_keeps_to_one_copy(run_startup, mode):
    data_dir = run_startup("").data_dir
    data_dir.chmod(mode)
    try:
        second, before, after = second_start_while_the_first_runs(run_startup, AS_AN_ORDINARY_USER)
    finally:
        data_dir.chmod(0o700)
    assert second.returncode == 0 and ALREADY_RUNNING in second.stderr
    assert after == before
