"""A device key that cannot be kept (something other than a file in its place) while several
rounds end in one offline session: the rounds count, and the log says once why the records
cannot be kept, not at every round."""
import pytest

from quorvan.table_opening import open_table_code
from quorvan.test_damaged_key_files import with_log
from support.planted_files import plant

THREE_ROUNDS = """
for won in (True, False, True):
    quorvan.update_player_records(is_in_winning_team=won, total_score=120)
records = quorvan.player_records
report(rounds=records["total_winning_rounds"] + records["total_losing_rounds"])
"""


@pytest.mark.parametrize("kind", ["fifo", "folder", "device"])
def test_a_device_key_that_cannot_be_kept_is_told_once_a_session(run_startup, tmp_path, kind):
    first = run_startup.after_a_start(web_base=None)
    assert first.returncode == 0, first.import_error
    path = run_startup.home / ".quorvan_device_encryption.key"
    plant(path, kind, tmp_path / "elsewhere.txt")
    run = with_log(run_startup(open_table_code(at_table=THREE_ROUNDS, limit=40), web_base=None, timeout=90))
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["rounds"] == 3
    lines = run["log"].splitlines()
    assert len([line for line in lines if "ERROR" in line]) <= 1, run["log"][-3000:]
    assert len([line for line in lines if str(path) in line]) <= 2, run["log"][-3000:]
