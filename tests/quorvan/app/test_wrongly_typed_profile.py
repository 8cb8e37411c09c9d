"""A server profile with values of the wrong type or an insane length: the start still opens the
single-player table, the settings keep their own values, and nothing wrong is saved. The
application runs for real in a fresh interpreter, signed in on the stand-in game server."""
import datetime
import json
import uuid

import pytest

from quorvan.table_opening import open_table_code

SIGNED_IN = """
quorvan.IS_FIRST_TIME_RUN = False
quorvan.token_manager.save_tokens({access!r}, {refresh!r})
"""

REPORT = """
report(records=quorvan.player_records)
"""


@pytest.fixture
def account_with(site_server):
    made = []

    def make(profile=None, progress=None):
        account = site_server.add_account(email=f"{uuid.uuid4().hex[:8]}@example.com", nickname="Ada",
                                          avatar="avatar_22.zip")
        with site_server.world.lock:
            for key, value in (profile or {}).items():
                setattr(account, key, value)
            account.progress.update(progress or {})
            # A sign-in on an earlier day: the start takes the server's records.
            account.last_login_date = datetime.date.today().isoformat()
        made.append(account)
        return account
    yield make
    with site_server.world.lock:
        for account in made:
            site_server.world.accounts.pop(account.user_id, None)


LOCAL_SETTINGS = {"first_time_run": False, "language": "ENG", "theme_main": "Dark", "background_theme": "Default",
                  "avatar_files": ["avatar_22.zip", "avatar_22.zip", "avatar_48.zip", "avatar_26.zip"],
                  "nickname": "Ada", "music_file": "bgmusic/bg_music.ogg", "music_on": False, "sound_effect_on": True}


def signed_in_start(run_startup, site_server, account):
    """A start with the settings of an earlier one, signed in as `account`."""
    data_dir = run_startup.home / ".local" / "share" / "Quorvan"
    data_dir.mkdir(parents=True, exist_ok=True)
    (data_dir / "params.dat").write_text(json.dumps(LOCAL_SETTINGS), encoding="utf-8")
    access, refresh = site_server.sign_in(account)
    return run_startup(open_table_code(SIGNED_IN.format(access=access, refresh=refresh), REPORT, limit=40), timeout=90)


@pytest.mark.parametrize("field, value", [
    ("nickname", 5), ("nickname", ["Bo"]), ("nickname", {"name": "Bo"}), ("nickname", "B" * 200_000),
    ("avatar", 7), ("avatar", ["x"]),
])
def test_a_wrongly_typed_profile_value_keeps_the_local_one(run_startup, site_server, account_with, field, value):
    run = signed_in_start(run_startup, site_server, account_with(profile={field: value}))
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"] and run["logged_in"]
    assert (run["seat_nickname"], run["seat_avatar"]) == ("Ada", "avatar_22.zip")
    stored = json.loads((run.data_dir / "params.dat").read_text(encoding="utf-8"))
    assert (stored["nickname"], stored["avatar_files"][0]) == ("Ada", "avatar_22.zip")


@pytest.mark.parametrize("title_level", [None, "2", 10 ** 30])
def test_an_unusable_title_level_leaves_the_start_open(run_startup, site_server, account_with, title_level):
    run = signed_in_start(run_startup, site_server, account_with(progress={"current_level": 6,
                                                                           "current_title_level": title_level}))
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"] and run["logged_in"]
    assert run["records"]["current_level"] == 6 and run["records"]["current_title_level"] == 0


def test_a_nickname_with_a_lone_surrogate_neither_ends_the_start_nor_locks_the_player_out(run_startup, site_server,
                                                                                        account_with):
    run = signed_in_start(run_startup, site_server, account_with(profile={"nickname": "Ada\ud800"}))
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"] and run["logged_in"]
    assert run["seat_nickname"] == "Ada\ufffd"
    stored = json.loads((run.data_dir / "params.dat").read_text(encoding="utf-8"))
    assert stored["nickname"] == "Ada\ufffd"
    # Offline, the stored sign-in cannot be resumed: its nickname waits in the file for the next check.
    again = run_startup(open_table_code(), web_base=None, timeout=90)
    assert again.returncode == 0, again.import_error or again.stderr[-3000:]
    assert again["table_open"] and again["seat_nickname"] == "Player"
    assert json.loads((run.data_dir / "params.dat").read_text(encoding="utf-8"))["nickname"] == "Ada\ufffd"
