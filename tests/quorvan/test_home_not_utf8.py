"""A home whose name holds a byte that is not UTF-8 (a name made under another encoding): the
game starts and keeps its files there, the key files included."""
import os

import pytest


@pytest.mark.xfail(strict=True, raises=AssertionError, reason="the token store casts the home's name to UTF-8 text and the start fails")
def test_a_home_named_with_a_byte_that_is_not_utf8_starts(run_startup, tmp_path):
    home = os.fsdecode(os.fsencode(str(tmp_path)) + b"/h\xffme")
    os.mkdir(home)
    run = run_startup("report(key_path=quorvan.token_manager.key_path)", env={"HOME": home, "XDG_DATA_HOME": None})
    assert run.returncode == 0 and run.import_error is None, run.import_error or run.stderr[-2000:]
    assert os.path.dirname(run["key_path"]) == home
