"""What the player is told when the guest's records that an account's first sign-in on this device
carries up do not reach the server: the notice the start-up gives before the table exists is on
the table once it opens, and it says what the device holds: kept to be sent later, or, on a full
disk, not saved here and sent while the game runs. Real starts on a stand-in that refuses the
upload; the full disk is a small tmpfs home, in a mount namespace of the game's own."""
import pytest

from quorvan.app.test_full_disk import can_mount_a_tmpfs, tmpfs_home_wrapper
from quorvan.app.test_records_at_a_quit import GUEST, PROGRESS
from quorvan.startup_runner import signed_in_at_the_next_start
from quorvan.table_opening import open_table_code

SENT_LATER = "Your progress could not reach the server; it will be sent later."
NOT_KEPT = "Your progress could not be saved on this device; it is sent to the server while the game runs."

# At the table: until the line shows a notice about the records (or 20 s pass), then what the
# line, the device and the memory hold.
TOLD = """
import time
_told_by = getattr(app, "_told_by", None) or time.monotonic() + 20
app._told_by = _told_by
line = root.message_label.text
done = "progress" in line or time.monotonic() > _told_by
if done:
    report(line=line, outbox=os.path.exists(quorvan._UNSENT_RECORDS_PATH),
           held=dict(getattr(quorvan, "_records_held_in_memory", {})))
"""


@pytest.mark.parametrize("disk", ["with room", "full"])
def test_the_first_sign_in_tells_on_the_table_what_became_of_the_records_the_server_refused(
        run_startup, site_server, account, tmp_path, disk):
    if disk == "full" and not can_mount_a_tmpfs(tmp_path):
        pytest.skip("no tmpfs can be mounted here")
    signed_in_at_the_next_start(run_startup, site_server, account, guest_records=GUEST)
    site_server.script("PATCH", PROGRESS, status=503, json={"detail": "down for a moment"})
    saved = tmp_path / "home-before"
    saved.mkdir()
    wrapper = tmpfs_home_wrapper(run_startup.home, saved, full=True) if disk == "full" else ()
    run = run_startup(open_table_code(before_run="import os", at_table=TOLD), wrapper=wrapper, timeout=150)
    assert run.returncode == 0, run.import_error or run.stderr[-2000:]
    assert run["table_open"] and run["logged_in"]
    if disk == "with room":
        assert run["line"] == SENT_LATER and run["outbox"] and not run["held"]
    else:
        assert run["line"] == NOT_KEPT and not run["outbox"]
        assert run["held"][str(account.user_id)]["total_winning_rounds"] == GUEST["total_winning_rounds"]
    assert account.progress["total_winning_rounds"] == 0
