"""The two desktop key files (the sign-in key and the device key) and the token file when what
stands in their place is not what the store wrote: content that can never be a key is
replaced by a new key, anything else is left alone and the tokens last for the session."""
import json
import os
import shutil
import stat
import subprocess
import sys

import pytest
from cryptography.fernet import Fernet as ReferenceFernet

from support.fresh_python import run_fresh_python
from support.immutable_files import immutable  # noqa: F401
from support.planted_files import UNUSABLE_CONTENT, plant, still_in_place

RECORD = {"level": 3, "title": "Zoë"}
TOKENS = ("stored-access", "stored-refresh")
KEY_FILES = {"sign-in": ".secure_tokens.key", "device": ".quorvan_device_encryption.key"}


@pytest.fixture
def store(tokenstore, user_home):
    return tokenstore.TokenStore("http://127.0.0.1:9/api")


@pytest.fixture
def records_path(tmp_path):
    return tmp_path / "data" / ".player_records.dat"


def save_under(store, key, records_path):
    """Stores something under `key`: the tokens, or the player records."""
    if key == "sign-in":
        store.save_tokens(*TOKENS)
    else:
        assert store.save_encrypted_local_json(RECORD, records_path) is True


def encrypted_file(key, user_home, records_path):
    return user_home / ".secure_tokens.dat" if key == "sign-in" else records_path


def loaded_again(tokenstore, key, records_path):
    """What a new store (the next start) reads back under `key`."""
    again = tokenstore.TokenStore("http://127.0.0.1:9/api")
    if key == "sign-in":
        return again.access_token, again.refresh_token
    return again.load_encrypted_local_json(records_path, {"default": True})


def expected_back(key):
    return TOKENS if key == "sign-in" else RECORD


@pytest.mark.parametrize("key", KEY_FILES)
@pytest.mark.parametrize("damage", [*UNUSABLE_CONTENT, "note with a pad"])
def test_a_key_file_that_holds_no_key_is_replaced_by_a_new_one(tokenstore, store, user_home, tmp_path, records_path,
                                                                quorvan_log, key, damage):
    path, elsewhere = user_home / KEY_FILES[key], tmp_path / "elsewhere.txt"
    plant(path, damage, elsewhere)
    save_under(store, key, records_path)
    assert not path.is_symlink() and stat.S_IMODE(os.lstat(path).st_mode) == 0o600
    new_key = path.read_bytes()
    assert len(new_key) == 44
    plaintext = ReferenceFernet(new_key).decrypt(encrypted_file(key, user_home, records_path).read_bytes())
    assert json.loads(plaintext) == (dict(zip(("access", "refresh"), TOKENS)) if key == "sign-in" else RECORD)
    assert loaded_again(tokenstore, key, records_path) == expected_back(key)
    if damage == "link to another file":
        assert elsewhere.read_text() == "someone else's\n"
    [(level, line)] = [entry for entry in quorvan_log() if "a new key replaces it" in entry[1]]
    assert level == "WARNING" and str(path) in line


@pytest.mark.parametrize("key", KEY_FILES)
def test_a_damaged_key_found_by_a_load_is_replaced_and_the_next_save_is_readable(tokenstore, store, user_home,
                                                                                 records_path, key):
    save_under(store, key, records_path)
    path, encrypted = user_home / KEY_FILES[key], encrypted_file(key, user_home, records_path)
    path.write_bytes(b"not a key")
    before = encrypted.read_bytes()
    # What the old key encrypted cannot be read: the load gives nothing and leaves it.
    assert loaded_again(tokenstore, key, records_path) == ((None, None) if key == "sign-in" else {"default": True})
    assert encrypted.read_bytes() == before
    assert len(path.read_bytes()) == 44
    save_under(tokenstore.TokenStore("http://127.0.0.1:9/api"), key, records_path)
    assert loaded_again(tokenstore, key, records_path) == expected_back(key)


@pytest.mark.parametrize("name, thing, reason", [
    *[(".secure_tokens.key", thing, reason) for thing, reason in [
        ("folder", "Is a directory"), ("fifo", "Not a regular file"), ("link to nothing", "No such file or directory"),
        ("device", "Not a regular file")]],
    # Any other kind of token file is replaced whole by the next save.
    (".secure_tokens.dat", "folder", "Is a directory"),
])
def test_something_else_in_place_of_a_token_file_keeps_the_tokens_for_the_session(tokenstore, store, user_home,
                                                                                   tmp_path, quorvan_log, name, thing,
                                                                                   reason):
    path = user_home / name
    plant(path, thing, tmp_path / "elsewhere.txt")
    store.save_tokens(*TOKENS)
    assert (store.access_token, store.refresh_token) == TOKENS
    assert still_in_place(path, thing, None)
    warnings = [line for level, line in quorvan_log("WARNING") if "kept for this session only" in line]
    assert len(warnings) == 1 and reason in warnings[0] and name in warnings[0]
    if name == ".secure_tokens.key":
        assert not (user_home / ".secure_tokens.dat").exists()  # nothing written under a key that is not kept
    store.clear_tokens()
    assert (store.access_token, store.refresh_token) == ("", "") and still_in_place(path, thing, None)


def test_why_the_tokens_are_kept_for_the_session_only_is_logged_once_for_each_cause(tokenstore, store, user_home,
                                                                                    tmp_path, quorvan_log):
    path, elsewhere = user_home / ".secure_tokens.key", tmp_path / "elsewhere.txt"

    def warnings():
        return [line for level, line in quorvan_log("WARNING") if "kept for this session only" in line]

    plant(path, "device", elsewhere)
    store.save_tokens(*TOKENS)  # a sign-in saves twice: the call and its outcome
    store.save_tokens(*TOKENS)
    assert len(warnings()) == 1 and "Not a regular file" in warnings()[0]
    plant(path, "folder", elsewhere)
    store.save_tokens(*TOKENS)
    assert len(warnings()) == 2 and "Is a directory" in warnings()[1]
    shutil.rmtree(path)
    store.save_tokens(*TOKENS)
    assert len(warnings()) == 2 and loaded_again(tokenstore, "sign-in", None) == TOKENS
    # Each failed rename names a temporary file of its own; the cause is the same.
    plant(user_home / ".secure_tokens.dat", "folder", elsewhere)
    store.save_tokens(*TOKENS)
    store.save_tokens(*TOKENS)
    assert len(warnings()) == 3 and "Is a directory" in warnings()[2]


@pytest.mark.parametrize("thing", ["fifo", "device"])
def test_something_else_in_place_of_the_device_key_is_left_and_the_error_says_why(store, user_home, tmp_path,
                                                                                  records_path, thing):
    path = user_home / KEY_FILES["device"]
    plant(path, thing, tmp_path / "elsewhere.txt")
    with pytest.raises(OSError, match="Not a regular file"):
        store.save_encrypted_local_json(RECORD, records_path)
    assert not records_path.exists() and still_in_place(path, thing, None)
    assert store.load_encrypted_local_json(records_path) == {}


def test_why_the_device_key_cannot_be_kept_is_logged_once_for_each_cause(store, user_home, tmp_path, records_path,
                                                                         quorvan_log):
    path, elsewhere = user_home / KEY_FILES["device"], tmp_path / "elsewhere.txt"

    def told():
        return [str(r.exc_info[1]) for r in quorvan_log.caplog.records
                if r.getMessage() == "Failed to get/create desktop device encryption key"]

    def fails_to_save():
        with pytest.raises(OSError):
            store.save_encrypted_local_json(RECORD, records_path)

    plant(path, "device", elsewhere)
    fails_to_save()  # every round's end saves the records
    fails_to_save()
    assert store.load_encrypted_local_json(records_path) == {}
    assert len(told()) == 1 and "Not a regular file" in told()[0]
    plant(path, "folder", elsewhere)
    fails_to_save()
    assert len(told()) == 2 and "Is a directory" in told()[1]
    shutil.rmtree(path)
    save_under(store, "device", records_path)
    plant(path, "fifo", elsewhere)  # the key could be kept since: the same cause is told again
    fails_to_save()
    assert len(told()) == 3 and "Not a regular file" in told()[2]


# Runs in a fresh interpreter: the descriptors run out while the key is read, as a passing failure.
WITHOUT_DESCRIPTORS = """
import errno, json, os, resource
from QuorvCode.services import tokenstore
store = tokenstore.TokenStore("http://127.0.0.1:9/api")
records = {records!r}
soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (256, hard))
held = []
try:
    while True:
        held.append(os.open(os.devnull, os.O_RDONLY))
except OSError as error:
    assert error.errno == errno.EMFILE
outcome = "saved"
try:
    if {key!r} == "sign-in":
        store.save_tokens("later-access", "later-refresh")
    else:
        store.save_encrypted_local_json({{"level": 9}}, records)
except OSError as error:
    outcome = "refused" if error.errno == errno.EMFILE else repr(error)
finally:
    for fd in held:
        os.close(fd)
print(json.dumps([outcome, store.access_token]))
"""


@pytest.mark.parametrize("key", KEY_FILES)
def test_a_key_that_cannot_be_read_for_a_passing_reason_is_kept(tokenstore, store, user_home, records_path, key):
    save_under(store, key, records_path)
    path, encrypted = user_home / KEY_FILES[key], encrypted_file(key, user_home, records_path)
    stored_key, stored = path.read_bytes(), encrypted.read_bytes()
    outcome, access = json.loads(run_fresh_python(WITHOUT_DESCRIPTORS.format(key=key, records=str(records_path)),
                                                  HOME=str(user_home)))
    # Signing in works for the session; the records cannot be stored and say so.
    assert (outcome, access) == (("saved", "later-access") if key == "sign-in" else ("refused", None))
    assert (path.read_bytes(), encrypted.read_bytes()) == (stored_key, stored)
    assert loaded_again(tokenstore, key, records_path) == expected_back(key)


@pytest.mark.parametrize("unwritable, stored", [("home", False), ("home", True), ("token file", True)])
def test_tokens_that_cannot_be_written_sign_in_for_the_session(tokenstore, store, user_home, immutable, quorvan_log,
                                                                unwritable, stored):
    if stored:
        store.save_tokens(*TOKENS)
    immutable(user_home / ".secure_tokens.dat" if unwritable == "token file" else user_home)
    store.save_tokens("new-access", "new-refresh")
    assert (store.access_token, store.refresh_token) == ("new-access", "new-refresh")
    store.clear_tokens()
    assert (store.access_token, store.refresh_token) == ("", "")
    lines = [line for level, line in quorvan_log("WARNING")]
    assert len(lines) == 1 + stored and all("Operation not permitted" in line for line in lines)
    assert "kept for this session only" in lines[0]
    if stored:
        # Signing out could not remove them: the log says a later start may sign in with them.
        assert "could not be removed" in lines[1]
        assert loaded_again(tokenstore, "sign-in", None) == TOKENS


def test_a_stored_token_with_a_lone_surrogate_loads_as_none(tokenstore, store, quorvan_log):
    store._save_desktop("acc\ud800", "refresh")
    again = tokenstore.TokenStore(store.api_base_url)
    assert (again.access_token, again.refresh_token) == (None, "refresh")
    assert ("WARNING", "A stored sign-in token holds a lone surrogate; it is dropped.") in quorvan_log()


def test_a_lone_surrogate_in_the_android_token_file_loads_as_none(tokenstore, android):
    android.save_token_android("access", "ref\udfff")
    store = tokenstore.TokenStore("http://x/api")
    assert (store.access_token, store.refresh_token) == ("access", None)


@pytest.mark.parametrize("stored", ["not a key", "Zm9v", "ключ" * 11])
def test_a_damaged_android_device_key_is_replaced_by_a_new_one(tokenstore, android, stored):
    android.set_secret_android("device_encryption_key", stored)
    store = tokenstore.TokenStore("http://x/api")
    key = store.get_device_encryption_key()
    ReferenceFernet(key)  # a key the reference takes
    assert android.get_secret_android("device_encryption_key") == key.decode("ascii")
    assert store.get_device_encryption_key() == key


# A store in a process of its own: at each line read, it saves under the key named by the
# line (into its own records file for the device key) and answers once it has.
SAVING_PROCESS = """
import sys
from QuorvCode.services import tokenstore
store = tokenstore.TokenStore("http://127.0.0.1:9/api")
for line in sys.stdin:
    key, records = line.split()
    if key == "sign-in":
        store.save_tokens("access", "refresh")
    else:
        store.save_encrypted_local_json({"level": 3}, records)
    print("saved", flush=True)
"""


@pytest.mark.parametrize("key", KEY_FILES)
def test_processes_replacing_a_damaged_key_at_once_all_use_the_key_the_file_ends_with(user_home, tmp_path, key):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path), HOME=str(user_home))
    processes = [subprocess.Popen([sys.executable, "-c", SAVING_PROCESS], env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True) for _ in range(6)]
    path = user_home / KEY_FILES[key]
    try:
        for attempt in range(25):
            path.write_bytes(b"not a key")
            saved = [tmp_path / f"records-{attempt}-{index}.dat" for index in range(len(processes))]
            for process, records in zip(processes, saved):
                process.stdin.write(f"{key} {records}\n")
                process.stdin.flush()
            assert [process.stdout.readline() for process in processes] == ["saved\n"] * len(processes)
            final = ReferenceFernet(path.read_bytes())
            for encrypted in [user_home / ".secure_tokens.dat"] if key == "sign-in" else saved:
                final.decrypt(encrypted.read_bytes())  # raises when it was saved under a key that lost
    finally:
        for process in processes:
            process.stdin.close()
            process.wait(timeout=30)
