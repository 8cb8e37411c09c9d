"""Local files the start-up cannot use as they are: something other than a regular file in the
place of one, records with unusable values, temporary files of saves cut short. Each start
runs in a fresh interpreter and must open the single-player table; what the player saved in
the other files stays."""
import json
import os
import time

import pytest

from quorvan.table_opening import open_table_code

# An earlier start, past the installation's first run, that leaves settings and a guest's records
# (with their key) behind.
SAVE_EVERYTHING = """
quorvan.params.update(nickname="Ann", first_time_run=False)
quorvan.save_params(quorvan.params)
records = dict(quorvan.player_records_default, current_level=4, current_exp=30)
assert quorvan.token_manager.save_encrypted_local_json(records, quorvan.PLAYER_RECORD_PATH)
"""
# Tokens that the stand-in would refuse: only a start that cannot read them takes the guest's records.
SAVE_TOKENS = """
quorvan.token_manager.save_tokens("stored-access", "stored-refresh")
"""

REPORT_RECORDS = """
report(records=quorvan.player_records, nickname=quorvan.params["nickname"])
"""

DATA_FILES = {"settings": "params.dat", "install record": "install_meta.dat", "records": ".player_records.dat",
              "log": "logfile.log"}
HOME_FILES = {"tokens": ".secure_tokens.dat", "token key": ".secure_tokens.key",
              "records key": ".quorvan_device_encryption.key"}


def place_of(run, name):
    if name in DATA_FILES:
        return run.data_dir / DATA_FILES[name]
    return run.home / HOME_FILES[name]


def put_in_place(path, kind):
    path.unlink()
    if kind == "fifo":
        os.mkfifo(path)
    elif kind == "endless":
        path.symlink_to("/dev/zero")
    else:
        path.mkdir()


@pytest.mark.parametrize("name, kind", [
    *[(name, "fifo") for name in ("settings", "install record", "records", "log", "tokens", "token key",
                                  "records key")],
    *[(name, "endless") for name in ("settings", "install record", "records", "log", "tokens", "token key")],
    *[(name, "folder") for name in ("settings", "install record", "log")],
])
def test_a_special_file_in_place_of_a_saved_one_lets_the_start_go_on(run_startup, name, kind):
    first = run_startup.after_a_start(SAVE_EVERYTHING + (SAVE_TOKENS if name in HOME_FILES else ""))
    assert first.returncode == 0, first.import_error
    put_in_place(place_of(first, name), kind)
    run = run_startup(open_table_code(at_table=REPORT_RECORDS, limit=40), timeout=60)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"]
    if name != "log":
        assert "bad_alloc" not in run.log and "MemoryError" not in run.log  # nothing read without end
    if name == "records key":  # the tokens read, and the stand-in refuses them: the account's settings go
        assert run["nickname"] == "Player"
    elif name != "settings":
        assert run["nickname"] == "Ann"
    if name not in ("records", "records key"):
        assert (run["records"]["current_level"], run["records"]["current_exp"]) == (4, 30)


def test_a_link_in_place_of_the_log_is_replaced_and_what_it_points_at_is_kept(run_startup, tmp_path):
    first = run_startup.after_a_start(SAVE_EVERYTHING)
    assert first.returncode == 0, first.import_error
    elsewhere = tmp_path / "notes outside the home"
    elsewhere.write_text("someone else's\n")
    log_file = first.data_dir / "logfile.log"
    log_file.unlink()
    log_file.symlink_to(elsewhere)
    run = run_startup(open_table_code(limit=40), timeout=60)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"]
    assert elsewhere.read_text() == "someone else's\n"
    assert not log_file.is_symlink()
    lines = run.log.splitlines()
    assert lines[0] == "--- Starting the game GUI ---" and "==== Tablora has exited. ====" in lines[-1]


@pytest.mark.parametrize("title_level", [None, "2", 10 ** 30])
def test_records_with_an_unusable_title_level_are_repaired_and_the_rest_kept(run_startup, title_level):
    damage = SAVE_EVERYTHING + """
records["current_title_level"] = {title_level!r}
quorvan.token_manager.save_encrypted_local_json(records, quorvan.PLAYER_RECORD_PATH)
""".format(title_level=title_level)
    first = run_startup(damage)
    assert first.returncode == 0, first.import_error
    run = run_startup(open_table_code(at_table=REPORT_RECORDS + """
report(stored=quorvan.token_manager.load_encrypted_local_json(quorvan.PLAYER_RECORD_PATH))
""", limit=40), timeout=90)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"]
    expected = {"current_level": 4, "current_exp": 30, "current_title_level": 0}
    assert {key: run["records"][key] for key in expected} == expected
    assert {key: run["stored"][key] for key in expected} == expected
    assert "The records' current_title_level is missing or not usable; it takes its default." in run.log


def test_stale_temporaries_of_the_games_saves_are_removed(run_startup):
    first = run_startup.after_a_start(SAVE_EVERYTHING + SAVE_TOKENS)
    assert first.returncode == 0, first.import_error
    # One for each file the game writes.
    stale = [first.data_dir / ".params.dat.tmpA1b2C3", first.data_dir / ".game_state_save.dat.tmpG4m3St",
             first.data_dir / "..player_records.dat.tmpz9Y8x7", first.data_dir / ".install_meta.dat.tmp000000",
             first.home / "..secure_tokens.dat.tmpQwErTy", first.home / "..secure_tokens.key.newAbCdEf",
             first.home / "..quorvan_device_encryption.key.newK3yK3y"]
    fresh = first.data_dir / ".params.dat.tmpFresh1"  # a save of another run, still in progress
    others = [first.data_dir / "notes.tmp", first.home / ".params.dat.tmpA1b2C3"]
    an_hour_ago = time.time() - 3600
    for path in stale + others:
        path.write_text("partial")
        os.utime(path, (an_hour_ago, an_hour_ago))
    fresh.write_text("partial")
    run = run_startup(REPORT_RECORDS)
    assert run.returncode == 0, run.import_error
    assert [path for path in stale if os.path.lexists(path)] == []
    assert fresh.exists() and all(path.exists() for path in others)
    assert json.loads((run.data_dir / "params.dat").read_text(encoding="utf-8"))["nickname"] == "Ann"
    for path in stale:
        assert f"Removed the stale temporary file {path}" in run.log


# Two rounds end on the table, as the round's end stores them; the message line after each.
TWO_ROUNDS_BEFORE = "quorvan.IS_FIRST_TIME_RUN = False  # a later start than the first run"
TWO_ROUNDS = """
quorvan.language = {language!r}
lines = []
for _ in range(2):
    quorvan.update_player_records(is_in_winning_team=True, total_score=120)
    lines.append(root.message_label.text)
report(lines=lines, rounds=quorvan.player_records["total_winning_rounds"])
"""


@pytest.mark.parametrize("language, notice, gained", [
    ("ENG", "Your progress cannot be saved on this device.", "You gained 160 EXP!"),
    ("CHN", "你的进度无法保存在本设备上。", "你获得了 160 经验值！"),
])
def test_a_folder_at_the_records_file_is_kept_and_said_once_a_session(run_startup, language, notice, gained):
    first = run_startup.after_a_start(web_base=None)
    assert first.returncode == 0, first.import_error
    folder = first.data_dir / ".player_records.dat"
    folder.mkdir()
    (folder / "inside").write_text("kept\n")
    for _ in range(2):
        run = run_startup(open_table_code(TWO_ROUNDS_BEFORE, TWO_ROUNDS.format(language=language), limit=40),
                          web_base=None, timeout=90)
        assert run.returncode == 0, run.import_error or run.stderr[-3000:]
        assert run["rounds"] == 2  # the session keeps them
        assert run["lines"] == [notice, gained]
        said = [line for line in run.log.splitlines() if "Could not store the player records locally." in line]
        assert len(said) == 1 and "Is a directory" in said[0]
    assert (folder / "inside").read_text() == "kept\n"


# The player signs in on the table a guest's start opened: the sign-in reads the guest's records
# again, to carry them up.
SIGN_IN_ON_THE_TABLE = """
if "sign_in" not in steps:
    reply = quorvan.api_client.login({email!r}, "correct horse").json()
    steps["sign_in"] = threading.Thread(target=quorvan.on_login_success, args=(reply,))
    steps["sign_in"].start()
done = not steps["sign_in"].is_alive()
if done:
    report(signed_in=quorvan.IS_LOGGED_IN)
"""


@pytest.mark.parametrize("name, kind", [("records", "folder"), ("records key", "fifo"), ("records key", "endless")])
def test_a_records_file_that_cannot_be_read_or_replaced_is_reported_once_per_cause(run_startup, site_server, name,
                                                                                   kind):
    email = f"{name.replace(' ', '-')}-{kind}@example.com"
    site_server.add_account(email=email, nickname="Ada")
    first = run_startup.after_a_start(SAVE_EVERYTHING)
    assert first.returncode == 0, first.import_error
    put_in_place(place_of(first, name), kind)
    run = run_startup(open_table_code(before_run="import threading\nsteps = {}",
                                      at_table=SIGN_IN_ON_THE_TABLE.format(email=email), limit=40), timeout=90)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"] and run["signed_in"]
    complaints = [line.split(" | ", 4)[-1] for line in run.log.splitlines() if " | WARNING | " in line or
                  " | ERROR | " in line]
    assert "The records file holds no records; it is replaced by the default records." in complaints
    assert len(complaints) == len(set(complaints)), complaints
