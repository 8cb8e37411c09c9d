"""The install identity record across starts of one installation."""
import datetime
import json
import re
import uuid

import pytest

from quorvan.test_startup_sequence import VERSION_FROM_TEST_FILE

REPORT_META = "report(meta=quorvan.install_meta, install_id=quorvan.INSTALL_ID)"


def meta_file(run):
    return run.data_dir / "install_meta.dat"


def test_first_start_creates_the_record_with_four_keys_in_order(run_startup):
    run = run_startup(REPORT_META)
    assert run.returncode == 0, run.stderr
    stored = json.loads(meta_file(run).read_text(encoding="utf-8"))
    assert list(stored) == ["install_id", "first_seen", "app_version", "platform"]
    assert re.fullmatch(r"[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}", stored["install_id"])
    assert uuid.UUID(stored["install_id"]).version == 4
    assert stored["first_seen"] in {datetime.datetime.now(datetime.timezone.utc).date().isoformat(),
                                    (datetime.datetime.now(datetime.timezone.utc) - datetime.timedelta(minutes=5))
                                    .date().isoformat()}
    assert stored["app_version"] == "1.1" and stored["platform"] == "linux"
    assert run["meta"] == stored and run["install_id"] == stored["install_id"]
    assert meta_file(run).read_bytes() == json.dumps(stored).encode("utf-8")


def test_an_unchanged_start_keeps_the_id_and_writes_nothing(run_startup):
    first = run_startup.after_a_start(REPORT_META)
    before = meta_file(first).stat()
    second = run_startup(REPORT_META)
    after = meta_file(second).stat()
    assert second["install_id"] == first["install_id"]
    assert (after.st_ino, after.st_mtime_ns) == (before.st_ino, before.st_mtime_ns)


def test_a_new_version_updates_only_the_version_and_keeps_further_keys(run_startup, tmp_path):
    first = run_startup.after_a_start(REPORT_META)
    record = json.loads(meta_file(first).read_text(encoding="utf-8"))
    record["channel"] = "beta"
    meta_file(first).write_text(json.dumps(record), encoding="utf-8")
    version_file = tmp_path / "VERSION"
    version_file.write_text("1.2\n", encoding="utf-8")
    second = run_startup(REPORT_META, before_import=VERSION_FROM_TEST_FILE,
                         env={"QUORV_TEST_VERSION_FILE": str(version_file)})
    stored = json.loads(meta_file(second).read_text(encoding="utf-8"))
    assert stored == {**record, "app_version": "1.2"}
    assert list(stored) == list(record)
    assert second["install_id"] == first["install_id"]


A_RECORD = json.dumps({"install_id": "5d1c0f3e-1111-4222-8333-944445555666", "first_seen": "2020-01-02"})


@pytest.mark.parametrize("damage", [b"{not json", b"[1, 2, 3]", b"null", b"", b'"a text"', b"7",
                                    b"\xef\xbb\xbf" + A_RECORD.encode(), A_RECORD.encode("utf-16"),
                                    b"[" * 100_000 + b"]" * 100_000],
                         ids=["not JSON", "a list", "null", "empty", "a text", "a number", "after a BOM", "UTF-16",
                              "nested 100000 deep"])
def test_a_damaged_record_is_made_anew_and_the_start_goes_on(run_startup, damage):
    first = run_startup.after_a_start()
    meta_file(first).write_bytes(damage)
    run = run_startup(REPORT_META)
    assert run.returncode == 0, run.import_error
    stored = json.loads(meta_file(run).read_text(encoding="utf-8"))
    assert list(stored) == ["install_id", "first_seen", "app_version", "platform"]
    assert run["install_id"] == stored["install_id"]
    assert run.log.count("The install record is not usable; a new one replaces it.") == 1


def test_a_record_missing_keys_keeps_what_it_has_and_gets_the_rest(run_startup):
    first = run_startup.after_a_start()
    meta_file(first).write_text(json.dumps({"first_seen": "2020-01-02", "note": 7}), encoding="utf-8")
    run = run_startup(REPORT_META)
    stored = json.loads(meta_file(run).read_text(encoding="utf-8"))
    assert list(stored) == ["first_seen", "note", "install_id", "app_version", "platform"]
    assert stored["first_seen"] == "2020-01-02" and stored["note"] == 7
    assert uuid.UUID(stored["install_id"]).version == 4
    assert run["install_id"] == stored["install_id"]

    meta_file(run).write_text(json.dumps({"install_id": "kept-id", "app_version": None}), encoding="utf-8")
    again = run_startup(REPORT_META)
    stored = json.loads(meta_file(again).read_text(encoding="utf-8"))
    assert stored["install_id"] == again["install_id"] == "kept-id"
    assert stored["app_version"] == "1.1" and stored["platform"] == "linux"
    assert re.fullmatch(r"\d{4}-\d{2}-\d{2}", stored["first_seen"])


# Stored as the game's own writer writes text: a lone surrogate as its JSON escape. A blank id
# would go out without the device header (a header field with no value is dropped), blanks
# around an id are taken off the header but not the bodies, and a character outside ASCII
# reaches the server as other text in the header than in the bodies.
@pytest.mark.parametrize("stored_id", ['"\\ud800"', '"kept-\\udfff"', "null", "5", '["an", "id"]', '""',
                                       '"line\\r\\nX-Other: 1"', '"' + "7" * 300 + '"',
                                       '" "', '"' + " " * 200 + '"', '"\\t"', '"  kept-id  "', '"kept-id\\t"',
                                       '"id\\u0085X-Other: 1"', '"id\\u009b31m"', '"id\\u007f"', '"id\\u2028"',
                                       '"id\\u202e"', '"id\\u200b"', '"id\\u00a0"', '"' + "\\u00e9" * 255 + '"',
                                       '"' + "\\ud83c\\udccf" * 200 + '"'])
def test_an_install_id_the_game_cannot_send_is_replaced_and_the_rest_kept(run_startup, stored_id):
    first = run_startup.after_a_start()
    meta_file(first).write_text('{"install_id": %s, "first_seen": "2020-01-02", "channel": "beta"}' % stored_id,
                                encoding="utf-8")
    run = run_startup(REPORT_META)
    assert run.returncode == 0, run.import_error
    stored = json.loads(meta_file(run).read_text(encoding="utf-8"))
    assert uuid.UUID(stored["install_id"]).version == 4
    assert run["install_id"] == stored["install_id"]
    assert list(stored) == ["install_id", "first_seen", "channel", "app_version", "platform"]
    assert (stored["first_seen"], stored["channel"]) == ("2020-01-02", "beta")
    assert "The install record's install_id is not usable; a new one replaces it." in run.log
    again = run_startup(REPORT_META)
    assert again["install_id"] == stored["install_id"]


# Any id that a header carries as it is, up to a header's length, stays the same at every start.
@pytest.mark.parametrize("kept_id", ["kept id", "~" * 255, "ID:{1}"])
def test_an_install_id_the_game_can_send_is_kept(run_startup, kept_id):
    first = run_startup.after_a_start()
    meta_file(first).write_text(json.dumps({"install_id": kept_id, "first_seen": "2020-01-02"}), encoding="utf-8")
    run = run_startup(REPORT_META)
    assert run["install_id"] == json.loads(meta_file(run).read_text(encoding="utf-8"))["install_id"] == kept_id
    assert "not usable" not in run.log
