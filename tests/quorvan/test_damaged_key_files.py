"""The game run for real (a fresh interpreter per start, on one HOME) when the files that hold its
keys and its identity are damaged or cannot be written: the player signs in through the login
form against the stand-in server, plays offline rounds, and starts again."""
import json
import shutil
import subprocess
import uuid

import pytest

from quorvan.table_opening import open_table_code
from support.immutable_files import immutable  # noqa: F401
from support.planted_files import UNUSABLE_CONTENT, plant, still_in_place

# Once the table is up: the sign-in state the start left, then, when signed out, a sign-in
# through the login form with the account's e-mail and password, answered by the stand-in.
FORM_HELPERS = """
import time
from kivy.core.window import Window
from kivy.tests.common import UnitTestTouch
from kivy.uix.popup import Popup
from QuorvCode.widgetset import RoundedButtonImg

quorvan.IS_FIRST_TIME_RUN = False
_form = {{"email": {email!r}, "password": {password!r}}}


def _popups():
    return [child for child in Window.children if isinstance(child, Popup)]


def _tap(widget):
    touch = UnitTestTouch(*widget.to_window(*widget.center))
    touch.touch_down()
    touch.touch_up()


def _sign_in_step(root):
    # One frame of the sign-in; True once it is over and reported.
    if "popup" not in _form:
        _form["signed_in_at_start"] = bool(quorvan.IS_LOGGED_IN)
        if quorvan.IS_LOGGED_IN:
            report(signed_in_at_start=True, signed_in=True, form_status=None)
            return True
        quorvan.open_login_popup(None)
        _form["popup"] = _popups()[0]
        _form["popup"].bind(on_open=lambda *args: _form.update(opened=True))
        return False
    if "first_status" not in _form:
        if not _form.get("opened"):  # a tap while the popup opens, not laid out yet, would miss
            return False
        _form["first_status"] = _form["popup"].content.children[-2].text
        bar = _form["popup"].content.children[-1]
        bar.children[-1].text = _form["email"]
        bar.children[-2].password_input.text = _form["password"]
        [sign_in] = [b for b in _form["popup"].walk(restrict=True)
                     if isinstance(b, RoundedButtonImg) and b.text == "Sign In"]
        _tap(sign_in)
        return False
    status = _form["popup"].content.children[-2].text
    if _form["popup"] in _popups():
        # The server's acceptance shows while the sign-in's own steps still run on the account's
        # worker; the form closes once they are over. Any other new text is a refusal.
        answered = status not in (_form["first_status"], "Logging in, please wait...", "Signed in.")
    else:
        answered = True
    if not answered or (quorvan.IS_LOGGED_IN and not root.message_label.text):
        return False
    report(signed_in_at_start=False, signed_in=bool(quorvan.IS_LOGGED_IN), form_status=status,
           line=root.message_label.text, session_device=quorvan.api_client.device_id)
    return True
"""


def sign_in_start(run_startup, account, **options):
    before = FORM_HELPERS.format(email=account.email, password=account.password)
    return with_log(run_startup(open_table_code(before, "done = _sign_in_step(root)", limit=40), timeout=90, **options))


def with_log(run):
    """The run, with the text its log had when it ended (the next start begins a new log)."""
    run.reports["log"] = run.log if "data_dir" in run.reports else ""
    return run


def log_lines_with(run, text):
    return [line for line in run["log"].splitlines() if text in line]


# The key kinds are replaced by a new key; a FIFO, a folder or a device is left, and signing in
# lasts the session.
@pytest.mark.parametrize("name, kind", [
    *[(".secure_tokens.key", kind) for kind in UNUSABLE_CONTENT + ["fifo", "folder", "device"]],
    (".secure_tokens.dat", "folder"),
])
def test_a_damaged_token_file_never_locks_the_player_out(run_startup, account, tmp_path, name, kind):
    first = run_startup.after_a_start()
    assert first.returncode == 0, first.import_error
    path, elsewhere = run_startup.home / name, tmp_path / "elsewhere.txt"
    plant(path, kind, elsewhere)
    run = sign_in_start(run_startup, account)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert (run["signed_in"], run["line"]) == (True, "Successfully logged in."), run["log"][-3000:]
    assert log_lines_with(run, "An unexpected error occurred.") == []
    again = sign_in_start(run_startup, account)
    assert again["signed_in"]
    if kind in ("fifo", "folder", "device"):
        # Nothing could keep the tokens: the next start asks again, and the log said why, once.
        assert not again["signed_in_at_start"]
        assert len(log_lines_with(run, "The sign-in tokens are kept for this session only")) == 1
        assert still_in_place(path, kind, elsewhere)
    else:
        assert again["signed_in_at_start"]
        assert not path.is_symlink() and len(path.read_bytes()) == 44
    if kind == "link to another file":
        assert elsewhere.read_text() == "someone else's\n"


@pytest.mark.parametrize("stored_id", ['"\\ud800"', '"id-\\udfff"', "null", '" "', '"  kept-id  "', '"id\\u00e9"'])
def test_an_install_id_the_game_cannot_send_no_longer_blocks_sign_in(run_startup, site_server, account, stored_id):
    first = run_startup.after_a_start()
    meta = first.data_dir / "install_meta.dat"
    record = json.loads(meta.read_text(encoding="utf-8"))
    meta.write_text(json.dumps(record).replace(json.dumps(record["install_id"]), stored_id), encoding="utf-8")
    run = sign_in_start(run_startup, account)
    assert (run["signed_in"], run["line"]) == (True, "Successfully logged in."), run["log"][-3000:]
    repaired = json.loads(meta.read_text(encoding="utf-8"))["install_id"]
    assert uuid.UUID(repaired).version == 4 and run["session_device"] == repaired
    with site_server.world.lock:
        assert (account.user_id, repaired) in site_server.world.sessions.values()
    again = sign_in_start(run_startup, account)
    assert again["signed_in_at_start"] and again["signed_in"]
    assert json.loads(meta.read_text(encoding="utf-8"))["install_id"] == repaired


# A start after the installation's first run (whose pause and tour are not what is tried here).
LATER_START = "quorvan.IS_FIRST_TIME_RUN = False"
# One finished round, as the round's end stores it, then the records as the player has them.
ONE_ROUND = """
quorvan.update_player_records(is_in_winning_team=True, total_score=120)
records = quorvan.player_records
report(rounds=records["total_winning_rounds"] + records["total_losing_rounds"])
"""


@pytest.mark.parametrize("kind", UNUSABLE_CONTENT + ["fifo", "folder"])
def test_a_damaged_device_key_loses_no_round_it_can_keep(run_startup, tmp_path, kind):
    first = run_startup.after_a_start(web_base=None)
    assert first.returncode == 0, first.import_error
    path, elsewhere = run_startup.home / ".quorvan_device_encryption.key", tmp_path / "elsewhere.txt"
    plant(path, kind, elsewhere)
    runs = [with_log(run_startup(open_table_code(LATER_START, ONE_ROUND, limit=40), web_base=None, timeout=90))
            for _ in range(2)]
    for run in runs:
        assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    if kind in ("fifo", "folder"):
        # The round counts for the session; the log says why it cannot be kept.
        assert [run["rounds"] for run in runs] == [1, 1]
        reason = "Is a directory" if kind == "folder" else "Not a regular file"
        assert any(reason in line and str(path) in line for line in runs[1]["log"].splitlines())
        assert log_lines_with(runs[1], "Could not store the player records locally.")
    else:
        assert [run["rounds"] for run in runs] == [1, 2]
        assert log_lines_with(runs[0], "a new key replaces it") and not log_lines_with(runs[1], "a new key")
        assert not path.is_symlink() and len(path.read_bytes()) == 44
    if kind == "link to another file":
        assert elsewhere.read_text() == "someone else's\n"


def read_only_home(home):
    """A command prefix that runs the game with HOME mounted read-only, in a mount namespace of its own."""
    if shutil.which("unshare") is None or subprocess.run(["unshare", "-rm", "true"], capture_output=True).returncode:
        pytest.skip("no mount namespace can be made here")
    return ("unshare", "-rm", "sh", "-c", 'mount -o bind,ro "$0" "$0" && exec "$@"', str(home))


@pytest.mark.parametrize("unwritable", ["token file", "home", "read-only home"])
def test_stored_tokens_that_cannot_be_rewritten_keep_the_player_signed_in(run_startup, site_server, account, tmp_path,
                                                                          immutable, unwritable):
    # The data folder lies outside HOME, so only the key and token files cannot be written.
    data_home = {"XDG_DATA_HOME": str(tmp_path / "data")}
    access, refresh = site_server.sign_in(account, access_lifetime=-10)  # renewed at the start
    first = run_startup(f"quorvan.token_manager.save_tokens({access!r}, {refresh!r})", env=data_home)
    assert first.returncode == 0, first.import_error
    wrapper = ()
    if unwritable == "token file":
        immutable(run_startup.home / ".secure_tokens.dat")
    elif unwritable == "home":
        immutable(run_startup.home)
    else:
        wrapper = read_only_home(run_startup.home)
    run = sign_in_start(run_startup, account, env=data_home, wrapper=wrapper)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["signed_in_at_start"], run["log"][-3000:]
    assert log_lines_with(run, "The sign-in tokens are kept for this session only")


def test_a_home_that_cannot_be_written_still_lets_the_player_sign_in(run_startup, account, tmp_path, immutable):
    data_home = {"XDG_DATA_HOME": str(tmp_path / "data")}
    immutable(run_startup.home)
    run = sign_in_start(run_startup, account, env=data_home)
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert (run["signed_in"], run["line"]) == (True, "Successfully logged in."), run["log"][-3000:]
