"""A home whose name holds a byte that is not UTF-8 (a name made under another encoding): the
game starts and keeps its files there, the key files included."""
import os

# The sign-in tokens and the records, stored and read back through the key files of that home.
KEEP_FILES = """
tokens = quorvan.token_manager
tokens.save_tokens("a.b.c", "d.e.f")
tokens.access_token = None
tokens.load_tokens()
stored = tokens.save_encrypted_local_json({"current_level": 3}, quorvan.PLAYER_RECORD_PATH)
report(key_path=tokens.key_path, access=tokens.access_token, stored=stored,
       records=tokens.load_encrypted_local_json(quorvan.PLAYER_RECORD_PATH, None))
"""


def test_a_home_named_with_a_byte_that_is_not_utf8_starts(run_startup, tmp_path):
    home = os.fsdecode(os.fsencode(str(tmp_path)) + b"/h\xffme")
    os.mkdir(home)
    run = run_startup(KEEP_FILES, env={"HOME": home, "XDG_DATA_HOME": None})
    assert run.returncode == 0 and run.import_error is None, run.import_error or run.stderr[-2000:]
    assert os.path.dirname(run["key_path"]) == home
    assert (run["access"], run["stored"], run["records"]) == ("a.b.c", True, {"current_level": 3})
    assert {".secure_tokens.key", ".secure_tokens.dat", ".quorvan_device_encryption.key"} <= set(os.listdir(home))
