import base64
import json
import os

import pytest

from QuorvCode.services.tokenstore import _testing


def envelope(path):
    return json.loads(open(path, encoding="utf-8").read())


def write_envelope(path, **members):
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(members))


class TestEnvelope:
    def test_tokens_are_sealed_into_the_documented_envelope(self, android, quorvan_log):
        assert android.save_token_android("a♠", "r") is True
        path = android.token_file
        assert path == os.path.join(str(android.data_dir), "auth_secure.json")
        text = open(path, encoding="utf-8").read()
        data = json.loads(text)
        assert list(data) == ["iv", "ciphertext"]
        assert text == json.dumps(data)  # ", " and ": ", no line end
        iv, sealed = base64.b64decode(data["iv"], validate=True), base64.b64decode(data["ciphertext"], validate=True)
        assert len(iv) == 12
        assert len(sealed) == len(b'{"access":"a\\u2660","refresh":"r"}') + 16
        assert android.keystore.aliases == ["iqinl_gxuwb_wce_wof"]
        assert quorvan_log("INFO") == [("INFO", "Created Android Keystore AES key: iqinl_gxuwb_wce_wof"),
                                      ("INFO", f"Saved encrypted token file: {path}")]
        assert android.load_token_android() == {"access": "a♠", "refresh": "r"}

    def test_each_save_has_its_own_iv_and_both_decrypt(self, android):
        android.save_token_android("a")
        first = envelope(android.token_file)
        android.save_token_android("a")
        second = envelope(android.token_file)
        assert first["iv"] != second["iv"] and first["ciphertext"] != second["ciphertext"]
        assert android.load_token_android() == {"access": "a", "refresh": None}
        write_envelope(android.token_file, **first)
        assert android.load_token_android() == {"access": "a", "refresh": None}

    @pytest.mark.parametrize("member", ["iv", "ciphertext"])
    def test_one_changed_bit_fails_the_tag_check(self, android, quorvan_log, member):
        android.save_token_android("a", "r")
        data = envelope(android.token_file)
        raw = bytearray(base64.b64decode(data[member]))
        raw[-1] ^= 0x01
        data[member] = base64.b64encode(bytes(raw)).decode()
        write_envelope(android.token_file, **data)
        assert android.load_token_android() is None
        (level, message), = quorvan_log("ERROR")
        assert message == "load_token_android failed"

    def test_a_lost_key_store_entry_makes_old_files_unreadable(self, android, quorvan_log):
        android.save_token_android("a", "r")
        assert android.delete_keystore_key_android() is True
        assert android.keystore.aliases == []
        assert android.load_token_android() is None
        assert ("ERROR", "load_token_android failed") in quorvan_log()
        assert android.keystore.aliases == ["iqinl_gxuwb_wce_wof"]  # made anew by that load

    def test_deleting_a_missing_key_store_entry_succeeds_quietly(self, android, quorvan_log):
        assert android.delete_keystore_key_android() is True
        assert quorvan_log() == []

    @pytest.mark.parametrize("members", [{"iv": "", "ciphertext": "AAAA"}, {"ciphertext": "AAAA"},
                                         {"iv": "AAAA", "ciphertext": None}])
    def test_an_envelope_without_iv_or_ciphertext_is_refused_before_the_key_store(self, android, quorvan_log, members):
        os.makedirs(android.data_dir, exist_ok=True)
        write_envelope(android.token_file, **members)
        assert android.load_token_android() is None
        assert quorvan_log() == [("WARNING", "Token file missing iv/ciphertext")]
        other = str(android.data_dir / "other.json")
        write_envelope(other, **members)
        assert android.decrypt_json_from_file(other) is None
        assert quorvan_log()[-1] == ("WARNING", f"Encrypted file missing iv/ciphertext: {other}")
        assert android.keystore.loads == 0 and android.keystore.aliases == []

    def test_missing_files_touch_nothing(self, android, quorvan_log, tmp_path):
        assert android.load_token_android() is None
        assert quorvan_log() == [("INFO", f"Token file not found: {android.token_file}")]
        assert android.decrypt_json_from_file(str(tmp_path / "nothing.json")) is None
        assert len(quorvan_log()) == 1
        assert android.clear_token_android() is True
        assert len(quorvan_log()) == 1
        assert android.keystore.loads == 0

    def test_a_payload_that_is_not_an_object_is_refused(self, android, quorvan_log):
        assert android.encrypt_json_to_file([1, 2], android.token_file) is True
        assert android.load_token_android() is None
        assert ("WARNING", "Decrypted token payload is not a dict") in quorvan_log()
        assert android.decrypt_json_from_file(android.token_file) is None

    def test_a_record_json_cannot_hold_fails_the_write_and_keeps_the_old_file(self, android, quorvan_log):
        path = str(android.data_dir / "records.dat")
        assert android.encrypt_json_to_file({"a": 1}, path) is True
        before = open(path, "rb").read()
        assert android.encrypt_json_to_file({"a": {1, 2}}, path) is False
        assert quorvan_log("ERROR") == [("ERROR", f"encrypt_json_to_file failed: {path}")]
        assert open(path, "rb").read() == before

    def test_clearing_removes_only_the_token_file(self, android, quorvan_log):
        android.save_token_android("a", "r")
        android.set_secret_android("device_encryption_key", "k")
        path = android.token_file
        assert android.clear_token_android() is True
        assert not os.path.exists(path)
        assert os.path.exists(android.secrets_file)
        assert android.keystore.aliases == ["iqinl_gxuwb_wce_wof"]
        assert quorvan_log()[-1] == ("INFO", f"Deleted token file: {path}")

    def test_the_bridge_classes_are_named_once_per_object(self, android):
        assert android.KEY_ALIAS == "iqinl_gxuwb_wce_wof"
        assert android.FILE_NAME == "auth_secure.json"
        assert android.KeyGenParameterSpecBuilder == "android.security.keystore.KeyGenParameterSpec$Builder"
        assert android.Cipher == "javax.crypto.Cipher"


class TestSecrets:
    def test_set_get_delete(self, android):
        assert android.get_secret_android("device_encryption_key") is None
        assert android.delete_secret_android("device_encryption_key") is True
        assert not os.path.exists(android.secrets_file)  # nothing was written
        assert android.set_secret_android("device_encryption_key", "k1") is True
        assert android.decrypt_json_from_file(android.secrets_file) == {"device_encryption_key": "k1"}
        assert android.set_secret_android("other", "") is True
        assert android.get_secret_android("other") == ""
        assert android.delete_secret_android("device_encryption_key") is True
        assert android.decrypt_json_from_file(android.secrets_file) == {"other": ""}

    def test_a_secret_that_is_not_text_reads_as_none(self, android):
        android.encrypt_json_to_file({"device_encryption_key": 5}, android.secrets_file)
        assert android.get_secret_android("device_encryption_key") is None

    def test_an_unreadable_secrets_file_is_replaced_by_the_one_secret(self, android):
        os.makedirs(android.data_dir, exist_ok=True)
        with open(android.secrets_file, "w") as f:
            f.write("{broken")
        assert android.set_secret_android("device_encryption_key", "k") is True
        assert android.decrypt_json_from_file(android.secrets_file) == {"device_encryption_key": "k"}


class TestTokenStoreOnAndroid:
    def test_tokens_survive_a_restart_and_clearing_keeps_the_device_key(self, tokenstore, android):
        store = tokenstore.TokenStore("http://x/api")
        assert (store.access_token, store.refresh_token) == (None, None)
        store.save_tokens("a", "r")
        assert android.load_token_android() == {"access": "a", "refresh": "r"}
        device_key = store.get_device_encryption_key()
        assert len(device_key) == 44 and store.get_device_encryption_key() == device_key
        again = tokenstore.TokenStore("http://x/api")
        assert (again.access_token, again.refresh_token) == ("a", "r")
        again.clear_tokens()
        assert (again.access_token, again.refresh_token) == ("", "")
        assert android.load_token_android() is None
        assert again.get_device_encryption_key() == device_key
        assert again.reset_device_encryption_key() is True
        assert android.get_secret_android("device_encryption_key") is None

    @pytest.mark.parametrize("stored, loaded", [
        ({"access": "a"}, ("a", None)),
        ({"access": "", "refresh": "r"}, (None, None)),
        ({}, (None, None)),
    ])
    def test_loading_needs_an_access_token(self, tokenstore, android, quorvan_log, stored, loaded):
        android.encrypt_json_to_file(stored, android.token_file)
        store = tokenstore.TokenStore("http://x/api")
        assert (store.access_token, store.refresh_token) == loaded
        if loaded == (None, None):
            assert quorvan_log()[-1] == ("INFO", "No saved token found in Android storage.")

    def test_local_json_uses_the_envelope_and_reports_a_failed_write(self, tokenstore, android, quorvan_log):
        store = tokenstore.TokenStore("http://x/api")
        path = android.data_dir / "sub" / ".player_records.dat"
        assert store.save_encrypted_local_json({"level": 2}, path) is True
        assert list(envelope(path)) == ["iv", "ciphertext"]
        assert store.load_encrypted_local_json(path, {"d": 1}) == {"level": 2}
        assert store.save_encrypted_local_json({"bad": {1}}, path) is False
        assert store.load_encrypted_local_json(path) == {"level": 2}
        assert store.load_encrypted_local_json(android.data_dir / "missing", {"d": 1}) is None
        assert store.encrypt_local_json_desktop({"a": 1}) is None
        assert store.decrypt_local_json_desktop(b"x") is None
        assert "device_encryption_key" not in (android.decrypt_json_from_file(android.secrets_file) or {})

    def test_a_device_key_that_cannot_be_stored_is_an_error(self, tokenstore, android, monkeypatch):
        store = tokenstore.TokenStore("http://x/api")
        monkeypatch.setattr(tokenstore, "android_storage", FailingSecrets(android))
        with pytest.raises(RuntimeError, match="Failed to save Android device encryption key"):
            store.get_device_encryption_key()

    def test_tokens_that_cannot_be_stored_are_an_error(self, tokenstore, android, monkeypatch):
        store = tokenstore.TokenStore("http://x/api")
        monkeypatch.setattr(tokenstore, "android_storage", FailingSecrets(android))
        with pytest.raises(RuntimeError, match="Failed to store the sign-in tokens"):
            store.save_tokens("a", "r")
        assert (store.access_token, store.refresh_token) == ("a", "r")


class FailingSecrets:
    """The real storage whose writes all fail."""

    def __init__(self, storage):
        self._storage = storage

    def __getattr__(self, name):
        return getattr(self._storage, name)

    def set_secret_android(self, name, value):
        return False

    def save_token_android(self, access, refresh=None):
        return False


def test_the_android_classes_exist_only_for_tests_off_android(tokenstore):
    assert not hasattr(tokenstore, "AndroidTokenStorage")
    assert tokenstore.android_storage is None
    assert isinstance(_testing.android_storage_over(_testing.FakeAndroidKeyStore()), _testing.AndroidTokenStorage)
