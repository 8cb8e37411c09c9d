import os
import stat

import pytest
from cryptography.fernet import Fernet as ReferenceFernet

from support.threads import run_in_threads


@pytest.fixture
def store(tokenstore, user_home):
    return tokenstore.TokenStore("http://127.0.0.1:9/api")


@pytest.fixture
def records_path(tmp_path):
    return tmp_path / "data" / "deeper" / ".player_records.dat"


RECORD = {"level": 3, "title": "Zoë ♠", "best": 120.5, "rounds": [1, 2]}


def key_file(user_home):
    return user_home / ".quorvan_device_encryption.key"


class TestDesktop:
    def test_round_trip_creates_the_key_and_the_missing_folders(self, store, user_home, records_path):
        assert store.save_encrypted_local_json(RECORD, records_path) is True
        key = key_file(user_home).read_bytes()
        assert len(key) == 44
        assert stat.S_IMODE(os.stat(key_file(user_home)).st_mode) == 0o600
        assert store.load_encrypted_local_json(records_path) == RECORD
        assert store.load_encrypted_local_json(str(records_path)) == RECORD
        # The document is a Fernet token of compact JSON under the device key.
        plaintext = ReferenceFernet(key).decrypt(records_path.read_bytes())
        assert plaintext == b'{"level":3,"title":"Zo\\u00eb \\u2660","best":120.5,"rounds":[1,2]}'

    def test_each_save_is_a_fresh_token(self, store, records_path):
        store.save_encrypted_local_json(RECORD, records_path)
        first = records_path.read_bytes()
        store.save_encrypted_local_json(RECORD, records_path)
        assert records_path.read_bytes() != first
        assert store.load_encrypted_local_json(records_path) == RECORD

    def test_a_value_json_cannot_hold_is_stored_as_text(self, store, records_path):
        store.save_encrypted_local_json({"when": b"raw"}, records_path)
        assert store.load_encrypted_local_json(records_path) == {"when": "b'raw'"}

    def test_a_key_with_a_line_end_is_accepted(self, store, user_home, records_path):
        key = ReferenceFernet.generate_key()
        key_file(user_home).write_bytes(key + b"\n")
        store.save_encrypted_local_json(RECORD, records_path)
        assert ReferenceFernet(key).decrypt(records_path.read_bytes()).startswith(b'{"level":3')
        assert store.get_device_encryption_key() == key

    def test_a_key_that_cannot_be_read_fails_the_save_and_defaults_the_load(self, store, user_home, records_path,
                                                                            quorvan_log):
        store.save_encrypted_local_json(RECORD, records_path)
        before = records_path.read_bytes()
        key_file(user_home).unlink()
        key_file(user_home).mkdir()
        with pytest.raises(IsADirectoryError):
            store.save_encrypted_local_json({"other": 1}, records_path)
        assert records_path.read_bytes() == before
        assert quorvan_log() == [("ERROR", "Failed to get/create desktop device encryption key")]
        assert store.load_encrypted_local_json(records_path, {"default": True}) == {"default": True}
        # The key's failure, the same again, was told at the save.
        assert [m for _, m in quorvan_log()][1:] == [f"load_encrypted_local_json failed: {records_path}"]
        assert all(r.exc_info for r in quorvan_log.caplog.records)

    def test_after_a_reset_old_documents_give_the_default(self, store, user_home, records_path, quorvan_log):
        store.save_encrypted_local_json(RECORD, records_path)
        assert store.reset_device_encryption_key() is True
        assert not key_file(user_home).exists()
        assert store.reset_device_encryption_key() is True  # nothing left to delete
        assert store.load_encrypted_local_json(records_path) == {}
        assert quorvan_log() == [("ERROR", f"load_encrypted_local_json failed: {records_path}")]
        assert key_file(user_home).exists()  # the load made a new key

    def test_missing_or_non_object_documents_give_the_default(self, store, user_home, records_path):
        default = {"fallback": 1}
        assert store.load_encrypted_local_json(records_path) == {}
        assert store.load_encrypted_local_json(records_path, default) is default
        assert not key_file(user_home).exists()
        records_path.parent.mkdir(parents=True)
        key = store.get_device_encryption_key()
        records_path.write_bytes(ReferenceFernet(key).encrypt(b"[1, 2]"))
        assert store.load_encrypted_local_json(records_path, default) is default
        first, second = store.load_encrypted_local_json(records_path), store.load_encrypted_local_json(records_path)
        assert first == {} and first is not second

    def test_records_and_bytes_only(self, store, records_path):
        for bad in ([1], "text", None):
            with pytest.raises(TypeError):
                store.save_encrypted_local_json(bad, records_path)
            with pytest.raises(TypeError):
                store.encrypt_local_json_desktop(bad)
        with pytest.raises(TypeError):
            store.decrypt_local_json_desktop("not bytes")
        assert store.decrypt_local_json_desktop(store.encrypt_local_json_desktop({"a": 1})) == {"a": 1}

    def test_racing_first_uses_agree_on_one_key(self, store, user_home):
        keys = run_in_threads(lambda _: store.get_device_encryption_key(), 8)  # fails if any thread raised
        assert len(keys) == 8 and len(set(keys)) == 1 and len(keys[0]) == 44
        assert keys[0] == key_file(user_home).read_bytes()
        assert [p.name for p in user_home.iterdir()] == [".quorvan_device_encryption.key"]
