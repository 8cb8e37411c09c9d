"""The application on a disk that fills up: a round on auto play goes on to its result while the
log cannot be written, saves that fit are still saved, and the application closes cleanly.

The disk is a small tmpfs where the test may mount one (in a mount namespace of its own), and
otherwise a limit on the size of the files the process writes."""
import shutil
import subprocess

import pytest

from quorvan.table_opening import ROUND_SETTLED

# For the code a run hands to the application, with `way` ("tmpfs" or "file size limit") and
# `filler` (a file on the home) bound: fill_the_disk(last, limit) fills the tmpfs, `last`'s own
# last block too, or lets no file grow past `limit` bytes; free_the_disk() gives the room back.
FULL_DISK = """
import os, resource, signal

signal.signal(signal.SIGXFSZ, signal.SIG_IGN)  # a write past the file size limit fails instead


def write_until_full(path, chunk):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND)
    try:
        while True:
            os.write(fd, chunk)
    except OSError:
        pass
    finally:
        os.close(fd)


def fill_the_disk(last, limit):
    if way == "tmpfs":
        write_until_full(filler, b"\\0" * 4096)
        write_until_full(last, b".")
    else:
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))


def free_the_disk():
    if way == "tmpfs":
        os.remove(filler)
    else:
        hard = resource.getrlimit(resource.RLIMIT_FSIZE)[1]
        resource.setrlimit(resource.RLIMIT_FSIZE, (hard, hard))
"""

# Runs inside the application's own interpreter, started on a fresh home. Once the table is up
# the disk is filled, the log's own last block included, so that its next line cannot be
# written; then New is pressed with auto play on (again after a deal in which nobody called), and
# once the tricks have begun the round goes faster.
# Once the round's end is shown (its thread ended, the updates it posted run) the space comes
# back, one more line is logged and the application is stopped.
DRIVER = ROUND_SETTLED + """
import os, random, time
from kivy.app import App
from kivy.clock import Clock

quorvan._round_control.set_pace(0.02)
way = {way!r}
log_file = str(quorvan.LOG_FILE)
filler = os.path.join(os.environ["HOME"], "filler")
seen = {{"full": False, "pressed": False, "over": False}}
deadline = time.monotonic() + 150
""" + FULL_DISK + """


def drive(dt):
    app = App.get_running_app()
    if app is None or getattr(app, "sm", None) is None or app.sm.current != "single_player":
        return
    root = app.sm.get_screen("single_player").root
    if time.monotonic() > deadline:
        report(timed_out=True)
        free_the_disk()
        app.stop()
        return False
    if not seen["full"]:
        seen["full"] = True
        report(params_before=open(quorvan.params_path(), encoding="ascii").read())
        fill_the_disk(log_file, os.path.getsize(log_file))
    nobody_called = (quorvan.shutdown_flag.is_set() and not quorvan.GameScreen.is_called
                     and not quorvan._round_control.live_round_threads())
    if not seen["pressed"] or nobody_called:
        if not root.new_button.disabled:
            if not seen["pressed"]:
                random.seed(7)  # a deal in which a bot calls
            seen["pressed"] = True
            root.new_button.dispatch("on_release")
        return
    quorvan.is_auto_play = True
    if quorvan.trick_history and not seen.get("tricks_begun"):
        seen["tricks_begun"] = True
        quorvan._round_control.set_pace(0.005)  # what the tricks wait for, at a two-hundredth
    if quorvan.is_game_over and not seen["over"]:
        seen["over"] = True
        report(hands=[len(h) for h in quorvan.saved_hands], tricks=len(quorvan.trick_history),
               played=sum(len(cards) for trick in quorvan.trick_history for _, cards in trick),
               records=dict(quorvan.player_records))
    if seen["over"] and round_settled():
        free_the_disk()
        quorvan.logger.info("The space came back.")
        app.stop()
        return False


Clock.schedule_interval(drive, 0.05)
quorvan.main()
report(params_after=open(quorvan.params_path(), encoding="ascii").read(),
       saved_records=quorvan.token_manager.load_encrypted_local_json(quorvan.PLAYER_RECORD_PATH, None),
       log=open(log_file, encoding="utf-8", errors="replace").read())
"""

# A mount namespace of its own, with a 2 MB tmpfs on the home; gone with the process.
_TMPFS_WRAPPER = ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                  'mount -t tmpfs -o size=2m tmpfs "$0" && exec "$@"']
# The same tmpfs, full before the game starts.
_FULL_TMPFS_WRAPPER = ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
                       'mount -t tmpfs -o size=2m tmpfs "$0" && { cat /dev/zero > "$0/filler"; exec "$@"; }']


def tmpfs_home_wrapper(home, saved, full=False):
    """The wrapper that moves what `home` holds onto a 4 MB tmpfs mounted there (copied through
    the folder `saved`), filled when `full`, before the game starts."""
    fill = 'cat /dev/zero > "$0/filler"; ' if full else ""
    return ["unshare", "--user", "--map-root-user", "--mount", "sh", "-c",
            'cp -a "$0/." "$1" && mount -t tmpfs -o size=4m tmpfs "$0" && cp -a "$1/." "$0" && '
            '{ ' + fill + 'shift; exec "$@"; }', str(home), str(saved)]


# No file may grow at all; a write past the limit fails instead of ending the process.
_NO_FILE_SIZE_WRAPPER = ["sh", "-c", "trap '' XFSZ; ulimit -f 0; exec \"$@\"", "sh"]


def can_mount_a_tmpfs(tmp_path):
    if shutil.which("unshare") is None:
        return False
    probe = tmp_path / "probe"
    probe.mkdir()
    done = subprocess.run(_TMPFS_WRAPPER + [str(probe), "true"], capture_output=True, timeout=30)
    return done.returncode == 0


def run_on(tmp_path, way, code, tmpfs_wrapper, size_limit_wrapper=()):
    """Runs `code` in the application's interpreter with its home on the tmpfs, or under the
    size limit; skips the tmpfs where none can be mounted."""
    from quorvan.startup_runner import StartupRunner
    if way == "tmpfs" and not can_mount_a_tmpfs(tmp_path):
        pytest.skip("no tmpfs can be mounted here; the file size limit stands in for it")
    runner = StartupRunner(tmp_path, server_url=None)
    wrapper = tmpfs_wrapper + [str(runner.home)] if way == "tmpfs" else size_limit_wrapper
    run = runner(code, web_base=None, timeout=240, wrapper=wrapper)
    assert run.import_error is None
    assert run.returncode == 0, run.stderr[-3000:]
    assert "RecursionError" not in run.stdout + run.stderr
    return run


@pytest.mark.parametrize("way", ["tmpfs", "file size limit"])
def test_a_round_on_a_full_disk_plays_to_its_end_and_the_application_closes(tmp_path, way):
    run = run_on(tmp_path, way, DRIVER.format(way=way), _TMPFS_WRAPPER)
    assert "timed_out" not in run.reports
    assert run["hands"] == [0, 0, 0, 0] and run["played"] == 100
    # Saves that do not fit leave the file as it was; those that fit are saved.
    assert run["params_after"] == run["params_before"]
    if way == "file size limit":
        assert run["saved_records"] == run["records"]
    # The lines of the round are lost, and the log goes on once it can be written.
    log = run["log"]
    assert "==== Game over for this round. =====" not in log
    assert "The space came back." in log
    assert log.splitlines()[-1].endswith("==== Tablora has exited. ====")


@pytest.mark.parametrize("way", ["tmpfs", "file size limit"])
def test_a_start_on_a_full_disk_opens_the_table_and_closes_cleanly(tmp_path, way):
    from quorvan.table_opening import open_table_code
    run = run_on(tmp_path, way, open_table_code(limit=40), _FULL_TMPFS_WRAPPER, _NO_FILE_SIZE_WRAPPER)
    assert run["table_open"]
