import logging

import pytest

from QuorvCode.services.tokenstore import _testing

SERVICE = "Quorvan"


@pytest.fixture
def fake():
    return _testing.FakeKeychain()


@pytest.fixture
def keychain(fake):
    return _testing.keychain_over(fake, logger=logging.getLogger("quorvan"))


def stored(fake, account):
    return fake.items.get((SERVICE, account))


class TestKeychain:
    def test_values_round_trip_as_utf8_items(self, keychain, fake, quorvan_log):
        assert keychain.get("access") is None
        assert keychain.exists("access") is False
        assert keychain.set("access", "tök♠n") is True
        assert stored(fake, "access") == ("tök♠n".encode(), fake.DEFAULT_ACCESSIBLE)
        assert keychain.get("access") == "tök♠n"
        assert keychain.exists("access") is True
        assert keychain.set("empty", "") is True
        assert keychain.get("empty") == ""
        assert quorvan_log() == []

    def test_a_second_set_updates_the_item(self, keychain, fake):
        keychain.set("refresh", "one")
        fake.fail("update", "refresh", -25308)
        assert keychain.set("refresh", "two") is False  # the update's status is the one reported
        assert keychain.get("refresh") == "one"
        assert keychain.set("refresh", "two") is True
        assert keychain.get("refresh") == "two"

    def test_deleting_a_missing_item_is_success_without_a_log(self, keychain, quorvan_log):
        keychain.set("a", "x")
        assert keychain.delete("a") is True
        assert keychain.delete("a") is True
        assert keychain.exists("a") is False
        assert quorvan_log() == []

    def test_failures_log_one_line_and_return_none_or_false(self, keychain, fake, quorvan_log):
        keychain.set("a", "x")
        fake.fail("copy", "a", -34018)
        fake.fail("add", "b", -25293)
        fake.fail("delete", "a", -25244)
        assert keychain.get("a") is None
        assert keychain.set("b", "y") is False
        assert keychain.delete("a") is False
        assert quorvan_log() == [
            ("ERROR", "[iOS Keychain] get(a) failed: OSStatus(-34018)"),
            ("ERROR", "[iOS Keychain] set(b) failed: OSStatus(-25293)"),
            ("ERROR", "[iOS Keychain] delete(a) failed: OSStatus(-25244)"),
        ]

    def test_clear_all_known_goes_on_after_a_failure(self, keychain, fake):
        keychain.set("access", "a")
        keychain.set("refresh", "r")
        fake.fail("delete", "access", -25244)
        assert keychain.clear_all_known(["access", "refresh"]) is False
        assert stored(fake, "access") is not None and stored(fake, "refresh") is None
        assert keychain.clear_all_known(["access", "refresh"]) is True

    @pytest.mark.parametrize("status, name", [(0, "errSecSuccess"), (-25299, "errSecDuplicateItem"),
                                              (-25300, "errSecItemNotFound"), (-34018, "OSStatus(-34018)")])
    def test_status_names(self, status, name):
        assert _testing._status_name(status) == name

    def test_raise_on_error_logs_first_then_raises(self, fake, quorvan_log):
        keychain = _testing.keychain_over(fake, raise_on_error=True, logger=logging.getLogger("quorvan"))
        fake.fail("copy", "access", -34018)
        with pytest.raises(_testing.KeychainError) as raised:
            keychain.get("access")
        assert (raised.value.operation, raised.value.status) == ("get(access)", -34018)
        assert str(raised.value) == "get(access) failed with OSStatus(-34018)"
        assert isinstance(raised.value, Exception)
        assert quorvan_log() == [("ERROR", "[iOS Keychain] get(access) failed: OSStatus(-34018)")]
        assert keychain.get("access") is None  # not found is no failure
        fake.fail("delete", "a", -1)
        with pytest.raises(_testing.KeychainError):
            keychain.clear_all_known(["a", "b"])

    @pytest.mark.parametrize("logger", [None, object(), type("NoCall", (), {"error": 5})()],
                             ids=["none", "no-error-member", "not-callable"])
    def test_a_missing_logger_only_silences_the_line(self, fake, logger):
        keychain = _testing.keychain_over(fake, logger=logger)
        fake.fail("add", "a", -1)
        assert keychain.set("a", "x") is False
        assert keychain.logger is logger

    def test_a_failing_logger_is_swallowed(self, fake):
        class Broken:
            def error(self, message):
                raise RuntimeError("logging is down")
        keychain = _testing.keychain_over(fake, logger=Broken())
        fake.fail("delete", "a", -1)
        assert keychain.delete("a") is False

    def test_fields_and_argument_types(self, keychain, fake):
        assert (keychain.service, keychain.accessible, keychain.raise_on_error) == (SERVICE, fake.DEFAULT_ACCESSIBLE, False)
        other = _testing.keychain_over(fake, service="Other", accessible=77)
        other.set("a", "x")
        assert fake.items[("Other", "a")] == (b"x", 77)
        assert keychain.get("a") is None  # another service's item
        for call in (lambda: keychain.get(None), lambda: keychain.set("a", None), lambda: keychain.delete(5),
                     lambda: keychain.clear_all_known(["a", None])):
            with pytest.raises(TypeError):
                call()
        assert fake.items == {("Other", "a"): (b"x", 77)}

    def test_data_that_is_not_utf8_is_a_decoding_error(self, keychain, fake):
        fake.put(SERVICE, "access", b"\xff\xfe")
        with pytest.raises(UnicodeDecodeError):
            keychain.get("access")


class TestTokenStoreOnIos:
    def test_tokens_are_two_items_and_clearing_removes_both(self, tokenstore, ios):
        store = tokenstore.TokenStore("http://x/api")
        assert (store.access_token, store.refresh_token) == (None, None)
        store.save_tokens("a", None)
        assert (stored(ios, "access"), stored(ios, "refresh")) == ((b"a", ios.DEFAULT_ACCESSIBLE),
                                                                   (b"", ios.DEFAULT_ACCESSIBLE))
        again = tokenstore.TokenStore("http://x/api")
        assert (again.access_token, again.refresh_token) == ("a", "")
        assert again._clear_ios() is True
        assert ios.items == {}
        assert again._load_ios() == (None, None)

    def test_a_failed_first_write_still_writes_the_second_and_fails_the_save(self, tokenstore, ios):
        store = tokenstore.TokenStore("http://x/api")
        ios.fail("add", "access", -34018)
        assert store._save_ios("a", "r") is False
        assert stored(ios, "refresh") == (b"r", ios.DEFAULT_ACCESSIBLE)
        ios.fail("add", "access", -34018)
        with pytest.raises(RuntimeError, match="Failed to store the sign-in tokens"):
            store.save_tokens("a", "r")

    def test_a_damaged_item_does_not_stop_the_start(self, tokenstore, ios, quorvan_log):
        ios.put(SERVICE, "access", b"\xff")
        ios.put(SERVICE, "refresh", b"r")
        store = tokenstore.TokenStore("http://x/api")
        assert (store.access_token, store.refresh_token) == (None, "r")
        assert quorvan_log()[0][1].startswith("Failed to read the iOS keychain item access: ")

    def test_local_json_is_an_item_behind_a_one_byte_marker(self, tokenstore, ios, tmp_path, quorvan_log):
        store = tokenstore.TokenStore("http://x/api")
        path = tmp_path / "deep" / ".player_records.dat"
        assert store.get_device_encryption_key() is None
        assert store.encrypt_local_json_desktop({"a": 1}) is None
        assert store.save_encrypted_local_json({"level": 2, "name": "Zoë", "raw": b"x"}, path) is True
        assert path.read_bytes() == b"\x01"
        assert stored(ios, "local_player_data_json")[0] == b'{"level":2,"name":"Zo\\u00eb","raw":"b\'x\'"}'
        assert store.load_encrypted_local_json(path) == {"level": 2, "name": "Zoë", "raw": "b'x'"}
        ios.put(SERVICE, "local_player_data_json", b"[1, 2]")
        assert store.load_encrypted_local_json(path) == [1, 2]
        path.write_bytes(b"")
        assert store.load_encrypted_local_json(path, {"d": 1}) == {"d": 1}
        path.unlink()
        assert store.load_encrypted_local_json(path) == {}
        path.write_bytes(b"\x01")
        ios.put(SERVICE, "local_player_data_json", b"\xff")
        assert store.load_encrypted_local_json(path, {"d": 2}) == {"d": 2}
        assert quorvan_log()[-1] == ("ERROR", f"load_encrypted_local_json failed: {path}")

    def test_a_failed_keychain_write_of_local_json_is_reported_and_keeps_the_old_document(self, tokenstore, ios,
                                                                                        tmp_path):
        store = tokenstore.TokenStore("http://x/api")
        path = tmp_path / ".player_records.dat"
        store.save_encrypted_local_json({"level": 1}, path)
        ios.fail("add", "local_player_data_json", -34018)
        assert store.save_encrypted_local_json({"level": 2}, path) is False
        assert store.load_encrypted_local_json(path) == {"level": 1}

    def test_resetting_the_device_key_deletes_its_item(self, tokenstore, ios):
        store = tokenstore.TokenStore("http://x/api")
        assert store.reset_device_encryption_key() is True
        ios.fail("delete", "device_encryption_key", -1)
        assert store.reset_device_encryption_key() is False


def test_the_ios_classes_exist_only_for_tests_off_ios(tokenstore):
    assert not hasattr(tokenstore, "IOSKeychain") and not hasattr(tokenstore, "KeychainError")
    assert tokenstore.ios_kc is None
    assert (_testing.errSecSuccess, _testing.errSecDuplicateItem, _testing.errSecItemNotFound) == (0, -25299, -25300)
    assert _testing.kCFStringEncodingUTF8 == 0x08000100
