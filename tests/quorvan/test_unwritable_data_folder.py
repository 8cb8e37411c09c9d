"""Starts whose data folder, log or home cannot be written: the game starts all the same, deals
a round and plays without saving. Each start runs the application in a fresh interpreter."""
import contextlib
import json
import os
import subprocess

import pytest

from quorvan.table_opening import open_table_code

# Presses New once the table is up, and is done when the person has been dealt cards.
DEAL_A_ROUND = open_table_code(before_run="quorvan._round_control.set_pace(0.05)", at_table="""
human = quorvan.GameScreen.human_player
if not getattr(app, "new_pressed", False):
    done = False
    if not root.new_button.disabled:
        app.new_pressed = True
        root.new_button.dispatch("on_release")
elif human is None or len(human.hand) == 0:
    done = False
else:
    report(dealt=len(human.hand))
""", limit=60)

LONG_NAME = "/".join(["a" * 200] * 25)  # 5,000 characters: too long for any file call


def data_home(kind, tmp_path):
    """XDG_DATA_HOME naming something the data folder cannot be made in."""
    if kind == "a file":
        (tmp_path / "a file").write_text("in the way")
        return str(tmp_path / "a file")
    if kind == "/proc/self":
        return "/proc/self"
    return str(tmp_path / LONG_NAME)


def assert_dealt(run):
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["table_open"], run.stderr[-3000:]
    assert run["dealt"] > 0


@pytest.mark.parametrize("kind", ["a file", "/proc/self", "a name too long"])
def test_a_data_folder_that_cannot_be_made_plays_without_saving(run_startup, tmp_path, kind):
    run = run_startup(DEAL_A_ROUND, env={"XDG_DATA_HOME": data_home(kind, tmp_path)}, timeout=120)
    assert_dealt(run)
    assert not os.path.isdir(run.data_dir)


# Kivy, the data folder and the key files all look in the home; Kivy's own folder included.
@pytest.mark.parametrize("kind", ["a file", "missing"])
def test_a_home_that_is_no_folder_plays(run_startup, tmp_path, kind):
    home = tmp_path / "the home"
    if kind == "a file":
        home.write_text("in the way")
    run = run_startup(DEAL_A_ROUND, env={"HOME": str(home), "XDG_DATA_HOME": None, "KIVY_HOME": None}, timeout=120)
    assert_dealt(run)


@contextlib.contextmanager
def immutable(path):
    if subprocess.run(["chattr", "+i", str(path)], capture_output=True).returncode != 0:
        pytest.skip("no immutable files here")
    try:
        yield
    finally:
        subprocess.run(["chattr", "-i", str(path)], check=True)


def test_an_immutable_log_plays_and_saves(run_startup):
    first = run_startup.after_a_start()
    assert first.returncode == 0, first.import_error
    log_file = first.data_dir / "logfile.log"
    before = log_file.read_bytes()
    with immutable(log_file):
        run = run_startup(DEAL_A_ROUND + """
quorvan.params["nickname"] = "Ann"
quorvan.save_params(quorvan.params)
""", timeout=120)
    assert_dealt(run)
    assert log_file.read_bytes() == before
    assert json.loads((run.data_dir / "params.dat").read_text(encoding="utf-8"))["nickname"] == "Ann"


def test_an_immutable_data_folder_plays_without_saving_and_the_log_says_so(run_startup):
    first = run_startup.after_a_start()
    assert first.returncode == 0, first.import_error
    (first.data_dir / "params.dat").unlink()  # the settings made anew, and not saved
    with immutable(first.data_dir):
        run = run_startup(DEAL_A_ROUND, timeout=120)
        log = run.log
    assert_dealt(run)
    assert (f"The data folder cannot be written ([Errno 1] Operation not permitted: '{run.data_dir}'): "
            "this run plays without saving.") in log
    assert not (run.data_dir / "params.dat").exists()


def test_a_home_on_a_read_only_mount_plays_without_saving(run_startup):
    first = run_startup.after_a_start()
    assert first.returncode == 0, first.import_error
    # The home made read-only for the game's process alone, in a mount namespace of its own.
    read_only = ["unshare", "--mount", "--propagation", "private", "sh", "-c",
                 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"', "sh",
                 str(first.home)]
    if subprocess.run([*read_only, "true"], capture_output=True).returncode != 0:
        pytest.skip("no mount namespaces here")
    log_before = (first.data_dir / "logfile.log").read_bytes()
    run = run_startup(DEAL_A_ROUND, env={"KIVY_HOME": None}, wrapper=read_only, timeout=120)
    assert_dealt(run)
    assert (first.data_dir / "logfile.log").read_bytes() == log_before


# The account's home, as the password database gives it, stands in for the real one.
ACCOUNT_HOME = """
import os, pwd
_entry = pwd.getpwuid(os.getuid())
_fake = pwd.struct_passwd((*_entry[:5], os.environ["QUORV_TEST_ACCOUNT_HOME"], _entry[6]))
pwd.getpwuid = lambda uid: _fake
"""
REPORT_HOMES = """
report(home=os.environ.get("HOME"), expanded=os.path.expanduser("~"),
       key_files=[quorvan.token_manager.key_path, quorvan.token_manager.token_file,
                  quorvan.token_manager.device_encryption_key_path])
"""


# A relative home would be taken from the working directory, wherever the game was started.
@pytest.mark.parametrize("home", ["", None, "relhome", "./relhome"], ids=["empty", "unset", "relative", "dot-relative"])
def test_an_empty_home_is_the_accounts_home_as_an_unset_one_is(run_startup, tmp_path, home):
    account_home = tmp_path / "account"
    account_home.mkdir()
    run = run_startup("import os\n" + REPORT_HOMES, before_import=ACCOUNT_HOME,
                      env={"HOME": home, "XDG_DATA_HOME": None, "QUORV_TEST_ACCOUNT_HOME": str(account_home)})
    assert run.returncode == 0, run.import_error or run.stderr[-3000:]
    assert run["home"] is None and run["expanded"] == str(account_home)
    assert [os.path.dirname(path) for path in run["key_files"]] == [str(account_home)] * 3
    assert run.data_dir == account_home / ".local" / "share" / "Quorvan"
