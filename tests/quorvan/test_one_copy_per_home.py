"""One copy of the game per HOME: a second start while the first runs says so, ends with
status 0 and touches no file; once the first has ended, the next start runs as usual."""
import os
import subprocess
import sys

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


def test_a_second_copy_on_one_home_says_the_game_runs_and_touches_no_file(run_startup):
    first = run_startup.start("report(running=True)\nimport sys\nsys.stdin.read()")
    try:
        for line in first.stdout:  # the first copy has started once it reports
            if (StartupRunner.report_in(line) or {}).get("running"):
                break
        else:
            raise AssertionError("the first copy ended before it ran")
        before = files_under(run_startup.home)
        # The game as it is started: its launcher. Running, it would open its window and stay.
        second = subprocess.run([sys.executable, "-m", "QuorvCode"], cwd=REPO, env=run_startup.environment(),
                                capture_output=True, text=True, timeout=120)
        assert second.returncode == 0 and ALREADY_RUNNING in second.stderr
        assert files_under(run_startup.home) == before
    finally:
        first.stdin.close()
        first.wait(timeout=120)
    again = run_startup("report(ran=True)")
    assert again.returncode == 0 and again["ran"] is True and ALREADY_RUNNING not in again.stderr
