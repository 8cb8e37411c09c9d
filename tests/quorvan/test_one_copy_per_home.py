"""One copy of the game per HOME: a second start while the first runs says so, ends with
status 0 and touches no file; once the first has ended, the next start runs as usual. So also
for an ordinary user whose data folder can be written but not listed, or listed but not
written."""
import contextlib
import os
import socket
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


@contextlib.contextmanager
def folder_at(folder, mode):
    folder.chmod(mode)
    try:
        yield
    finally:
        folder.chmod(0o700)


def unix_socket_at(place):
    folder = os.open(place.parent, os.O_RDONLY | os.O_DIRECTORY)
    try:  # a socket's address is short: the folder by its descriptor
        with socket.socket(socket.AF_UNIX) as bound:
            bound.bind(f"/proc/self/fd/{folder}/{place.name}")
    finally:
        os.close(folder)


# Entries in the lock file's place that no start can lock; and the lock file made read-only.
ENTRIES = {
    "link to a file": lambda place, elsewhere: os.symlink(elsewhere / "a file", place),
    "dangling link": lambda place, elsewhere: os.symlink(elsewhere / "nowhere", place),
    "folder": lambda place, elsewhere: os.mkdir(place),
    "fifo": lambda place, elsewhere: os.mkfifo(place),  # opened for writing, it would wait for a reader
    "socket": lambda place, elsewhere: unix_socket_at(place),
    "read-only lock file": lambda place, elsewhere: (place.touch(), place.chmod(0o400)),
}
# The data folder as its owner may use it: the whole way, written but not listed.
MODES = {"listed and written": 0o700, "written not listed": 0o300}


def lock_file_replaced(run_startup, tmp_path, entry):
    """The data folder of run_startup, an entry of ENTRIES in its lock file's place; and the
    folder `elsewhere` that links point into, holding "a file"."""
    elsewhere = tmp_path / "elsewhere"
    elsewhere.mkdir(exist_ok=True)
    (elsewhere / "a file").write_bytes(b"kept")
    data_dir = run_startup.after_a_start().data_dir
    lock_file = data_dir / "game.lock"
    lock_file.unlink(missing_ok=True)  # the one the start made
    ENTRIES[entry](lock_file, elsewhere)
    return data_dir, elsewhere


@pytest.mark.parametrize("mode", MODES.values(), ids=list(MODES))
@pytest.mark.parametrize("entry", ENTRIES)
def test_an_entry_in_the_lock_files_place_lets_no_second_copy_run(run_startup, tmp_path, entry, mode):
    data_dir, elsewhere = lock_file_replaced(run_startup, tmp_path, entry)
    with folder_at(data_dir, mode):
        second, before, after = second_start_while_the_first_runs(run_startup, AS_AN_ORDINARY_USER)
    assert second.returncode == 0 and ALREADY_RUNNING in second.stderr
    assert after == before
    assert sorted(os.listdir(elsewhere)) == ["a file"] and (elsewhere / "a file").read_bytes() == b"kept"


def first_report(start):
    """What a start left running says first: "running" once it runs, "refused" where it said
    that another copy runs (its import ended with SystemExit(0))."""
    for line in start.stdout:
        report = StartupRunner.report_in(line) or {}
        if report.get("running"):
            return "running"
        if (report.get("import_error") or "").startswith("SystemExit: 0"):
            return "refused"
    return "ended"


@pytest.mark.parametrize("mode, entry", [(0o700, None), (0o300, None), (0o300, "dangling link"), (0o300, "folder")],
                         ids=["listed and written", "written not listed", "written not listed, a link in place",
                              "written not listed, a folder in place"])
def test_of_starts_at_one_moment_one_copy_runs(run_startup, tmp_path, entry, mode):
    data_dir = lock_file_replaced(run_startup, tmp_path, entry)[0] if entry else run_startup.after_a_start().data_dir
    with folder_at(data_dir, mode):
        starts = [run_startup.start("report(running=True)\nimport sys\nsys.stdin.read()",
                                    wrapper=AS_AN_ORDINARY_USER) for _ in range(3)]
        try:
            outcomes = [first_report(start) for start in starts]
        finally:
            for start in starts:
                start.stdin.close()
                start.wait(timeout=120)
    assert sorted(outcomes) == ["refused", "refused", "running"]


@pytest.mark.parametrize("mode", [0o300, 0o500, 0o100],
                         ids=["written not listed", "listed not written", "searched only"])
def test_a_data_folder_an_ordinary_user_cannot_list_or_write_keeps_to_one_copy(run_startup, mode):
    data_dir = run_startup.after_a_start().data_dir
    with folder_at(data_dir, mode):
        second, before, after = second_start_while_the_first_runs(run_startup, AS_AN_ORDINARY_USER)
    assert second.returncode == 0 and ALREADY_RUNNING in second.stderr
    assert after == before
