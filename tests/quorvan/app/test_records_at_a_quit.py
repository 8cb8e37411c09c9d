"""The guest's records that an account's first sign-in on this device carries up survive a quit,
a kill or a crash during their upload: they are on the device before it goes, and the next start
brings the server to them, once. Real starts of the game as it is launched, on a stand-in server
that answers the upload late or loses its answer."""
import os
import resource
import signal
import subprocess
import sys
import time

import pytest

from quorvan.startup_runner import REPO, signed_in_at_the_next_start
from quorvan.table_opening import open_table_code

GUEST = {"current_level": 2, "current_exp": 50, "next_level_exp": 600, "current_title_level": 0,
         "total_winning_rounds": 3, "total_losing_rounds": 2, "best_winning_score": 120, "worst_losing_score": 60}
PROGRESS = "/profile/progress/"


def no_core_file():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def launched(run_startup):
    """The game started by its launcher, as a desktop starts it."""
    return subprocess.Popen([sys.executable, "-m", "QuorvCode"], cwd=REPO, env=run_startup.environment(),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=no_core_file)


def until(condition, seconds=90.0):
    deadline = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < deadline, "timed out"
        time.sleep(0.05)


@pytest.mark.parametrize("stop, server", [
    (signal.SIGTERM, "answers late, refusing"),
    (signal.SIGKILL, "answers late, refusing"),
    (signal.SIGABRT, "takes it, its answer lost"),
], ids=["quit", "kill", "crash"])
def test_the_first_sign_ins_guest_records_reach_the_server_after_a_stop_during_their_upload(
        run_startup, site_server, account, stop, server):
    signed_in_at_the_next_start(run_startup, site_server, account, guest_records=GUEST)
    if server == "answers late, refusing":
        site_server.script("PATCH", PROGRESS, delay=20, status=503, json={"detail": "overloaded"})
        gate = None
    else:
        gate = site_server.hold("PATCH", PROGRESS)
    before = len(site_server.requests_to(PROGRESS))
    game = launched(run_startup)
    try:
        until(lambda: len(site_server.requests_to(PROGRESS)) > before)  # the upload is on its way
        time.sleep(0.5)
        game.send_signal(stop)
        status = game.wait(timeout=60)
    finally:
        game.kill()
        if gate is not None:
            gate.set()  # the server takes the upload; the game is gone and never hears so
    assert status == (0 if stop == signal.SIGTERM else -stop)
    assert account.last_login_date  # no later start is a first sign-in
    if gate is not None:
        until(lambda: account.progress["total_winning_rounds"] == 3)

    uploads = len(site_server.requests_to(PROGRESS))
    after = run_startup(open_table_code(at_table="report(outbox=os.path.exists(quorvan._UNSENT_RECORDS_PATH))",
                                        before_run="import os"))
    assert after["table_open"] and after["logged_in"]
    assert {key: account.progress[key] for key in GUEST} == GUEST
    assert not after["outbox"]
    # Records the server already held are not sent again.
    assert len(site_server.requests_to(PROGRESS)) == uploads + (0 if gate is not None else 1)
