import base64
import json
import os
import stat

import pytest
from cryptography.fernet import Fernet as ReferenceFernet
from cryptography.fernet import InvalidToken as ReferenceInvalidToken

from support.threads import run_in_threads


@pytest.fixture
def store(tokenstore, user_home):
    return tokenstore.TokenStore("http://127.0.0.1:9/api")


def mode(path):
    return stat.S_IMODE(os.stat(path).st_mode)


# The reference's reading of a key: blanks (space, tab, CR, LF, FF) anywhere and a missing
# pad are taken; any other character, a second pad or anything after the pad is not.
KEY = "oqOkpaanqKmqq6ytrq-wsbKztLW2t7i5uru8vb6_wME="  # holds both "-" and "_"
KEY_TEXTS = [
    ("as made", KEY, True),
    ("without its pad", KEY[:-1], True),
    ("with a line end", KEY + "\n", True),
    ("between CR LF", "\r\n" + KEY + "\r\n", True),
    ("with blanks inside", KEY[:8] + " " + KEY[8:20] + "\t" + KEY[20:30] + "\r\n" + KEY[30:], True),
    ("with a form feed", KEY + "\f", True),
    ("with a blank before its pad", KEY[:-1] + " =", True),
    ("with a vertical tab", KEY + "\v", False),
    ("with a second pad", KEY + "=", False),
    ("with a digit after its pad", KEY + "A", False),
    ("with a note after it", KEY + "\nmy note", False),
    ("in the standard alphabet", KEY.replace("-", "+").replace("_", "/"), False),
    ("with a dot inside", KEY[:10] + "." + KEY[10:], False),
    ("with a NUL inside", KEY[:10] + "\0" + KEY[10:], False),
    ("with a pad inside", KEY[:10] + "=" + KEY[10:-1], False),
    ("with a letter outside ASCII", KEY[:10] + "é" + KEY[10:], False),
    ("one digit short", KEY[:-2] + "=", False),
    ("in UTF-16", KEY.encode("utf-16"), False),
    ("as its raw bytes", base64.urlsafe_b64decode(KEY), False),
    ("a note with a pad", "This is not a key, only a note that I wrote myself for la= and more text after it\n", False),
    ("environment text", "HOME=/home/lin\nPATH=/usr/local/bin:/usr/bin:/bin\nLANG=en_US.UTF-8\nSHELL=/bin/bash\n", False),
    ("environment block", "HOME=/home/lin\0LANG=C.UTF-8\0PATH=/usr/bin\0", False),
]

# Tokens are read by the same rule.
TOKEN_CHANGES = [
    ("as made", lambda t: t, True),
    ("without its pads", lambda t: t.rstrip("="), True),
    ("with one of its two pads", lambda t: t[:-1], True),
    ("with blanks inside and around", lambda t: " " + t[:30] + "\n" + t[30:60] + "\t\f" + t[60:] + "\r\n", True),
    ("with a third pad", lambda t: t + "=", False),
    ("with digits after its pads", lambda t: t + "AAAA", False),
    ("in the standard alphabet", lambda t: t.replace("-", "+").replace("_", "/"), False),
    ("with a dot inside", lambda t: t[:30] + "." + t[30:], False),
    ("with a vertical tab", lambda t: t + "\v", False),
    ("with a letter outside ASCII", lambda t: t[:30] + "é" + t[30:], False),
]


def key_bytes(text):
    return text if isinstance(text, bytes) else text.encode("utf-8")


def made_or_none(fernet_class, key):
    try:
        return fernet_class(key)
    except ValueError:
        return None


def read_or_none(fernet, token, invalid):
    try:
        return fernet.decrypt(token)
    except invalid:
        return None


@pytest.fixture(scope="module")
def reference_token():
    """A token under KEY that ends in two pads and holds both "-" and "_"."""
    while True:
        token = ReferenceFernet(KEY).encrypt(b"twelve bytes").decode()
        if "-" in token and "_" in token:
            return token


class TestFernetInterop:
    def test_our_tokens_decrypt_with_the_reference_and_back(self, tokenstore):
        key = tokenstore.Fernet.generate_key()
        assert len(key) == 44
        ours, reference = tokenstore.Fernet(key), ReferenceFernet(key)
        for plaintext in (b"", b"hello", "Zoë ♠ 七".encode(), bytes(range(256)) * 3):
            assert reference.decrypt(ours.encrypt(plaintext)) == plaintext
            assert ours.decrypt(reference.encrypt(plaintext)) == plaintext
            assert ours.decrypt(reference.encrypt(plaintext).decode()) == plaintext

    def test_a_wrong_key_or_one_changed_character_is_refused_on_both_sides(self, tokenstore):
        key, other = ReferenceFernet.generate_key(), ReferenceFernet.generate_key()
        token = tokenstore.Fernet(key).encrypt(b"secret")
        with pytest.raises(tokenstore.InvalidToken):
            tokenstore.Fernet(other).decrypt(token)
        with pytest.raises(ReferenceInvalidToken):
            ReferenceFernet(other).decrypt(token)
        tampered = token[:60] + (b"A" if token[60:61] != b"A" else b"B") + token[61:]
        with pytest.raises(tokenstore.InvalidToken):
            tokenstore.Fernet(key).decrypt(tampered)
        with pytest.raises(ReferenceInvalidToken):
            ReferenceFernet(key).decrypt(tampered)

    def test_old_tokens_have_no_age_limit(self, tokenstore):
        key = ReferenceFernet.generate_key()
        ancient = ReferenceFernet(key).encrypt_at_time(b"still here", 0)
        assert tokenstore.Fernet(key).decrypt(ancient) == b"still here"

    @pytest.mark.parametrize("key", [b"", b"short", b"x" * 44, "not base64 at all"])
    def test_malformed_keys_are_a_value_error(self, tokenstore, key):
        with pytest.raises(ValueError, match="32 url-safe base64-encoded bytes"):
            tokenstore.Fernet(key)

    @pytest.mark.parametrize("text, taken", [case[1:] for case in KEY_TEXTS], ids=[case[0] for case in KEY_TEXTS])
    def test_a_key_is_taken_exactly_when_the_reference_takes_it(self, tokenstore, text, taken):
        ours, reference = made_or_none(tokenstore.Fernet, key_bytes(text)), made_or_none(ReferenceFernet, key_bytes(text))
        assert (ours is not None, reference is not None) == (taken, taken)
        if taken:
            assert reference.decrypt(ours.encrypt(b"same key")) == b"same key"
            assert ours.decrypt(reference.encrypt(b"same key")) == b"same key"

    @pytest.mark.parametrize("change, read", [case[1:] for case in TOKEN_CHANGES], ids=[case[0] for case in TOKEN_CHANGES])
    def test_a_token_is_read_exactly_when_the_reference_reads_it(self, tokenstore, reference_token, change, read):
        token = key_bytes(change(reference_token))
        expected = b"twelve bytes" if read else None
        assert read_or_none(ReferenceFernet(KEY), token, ReferenceInvalidToken) == expected
        assert read_or_none(tokenstore.Fernet(KEY), token, tokenstore.InvalidToken) == expected


class TestTokenFiles:
    def test_save_then_load_round_trips_text_through_files_the_reference_can_read(self, store, tokenstore, user_home):
        store.save_tokens("accès ♠", "refresh-七")
        key_file, token_file = user_home / ".secure_tokens.key", user_home / ".secure_tokens.dat"
        assert (mode(key_file), mode(token_file)) == (0o600, 0o600)
        key = key_file.read_bytes()
        assert len(key) == 44 and not key.endswith(b"\n")
        plaintext = ReferenceFernet(key).decrypt(token_file.read_bytes())
        assert plaintext == b'{"access": "acc\\u00e8s \\u2660", "refresh": "refresh-\\u4e03"}'
        again = tokenstore.TokenStore(store.api_base_url)
        assert (again.access_token, again.refresh_token) == ("accès ♠", "refresh-七")

    def test_files_written_by_the_reference_load(self, tokenstore, user_home):
        key = ReferenceFernet.generate_key()
        (user_home / ".secure_tokens.key").write_bytes(key)
        record = json.dumps({"access": "a1"}).encode()
        (user_home / ".secure_tokens.dat").write_bytes(ReferenceFernet(key).encrypt(record))
        store = tokenstore.TokenStore("http://x/api")
        assert (store.access_token, store.refresh_token) == ("a1", None)

    def test_an_empty_pair_is_stored_as_two_empty_texts(self, store, tokenstore, user_home):
        store.save_tokens(None, "")
        assert (store.access_token, store.refresh_token) == ("", "")
        again = tokenstore.TokenStore("http://x/api")
        assert (again.access_token, again.refresh_token) == ("", "")

    def test_no_token_file_loads_nothing_creates_no_key_and_logs_nothing(self, store, user_home, quorvan_log):
        assert store._load_desktop() == (None, None)
        assert not (user_home / ".secure_tokens.key").exists()
        assert quorvan_log() == []

    @pytest.mark.parametrize("damage", ["other-key", "array", "number", "not-json", "tampered"])
    def test_an_unreadable_token_file_loads_nothing_with_one_log_line_and_stays(self, store, user_home, quorvan_log,
                                                                                damage):
        key_file, token_file = user_home / ".secure_tokens.key", user_home / ".secure_tokens.dat"
        store.save_tokens("a", "r")
        key = key_file.read_bytes()
        if damage == "other-key":
            key_file.write_bytes(ReferenceFernet.generate_key())
        elif damage == "tampered":
            token = bytearray(token_file.read_bytes())
            token[50] = ord("A") if token[50] != ord("A") else ord("B")
            token_file.write_bytes(bytes(token))
        else:
            payload = {"array": b'["a", "r"]', "number": b"7", "not-json": b"\xff{"}[damage]
            token_file.write_bytes(ReferenceFernet(key).encrypt(payload))
        before = (key_file.read_bytes(), token_file.read_bytes())
        assert store._load_desktop() == (None, None)
        (line,) = quorvan_log()
        assert line[0] == "ERROR" and line[1].startswith("Failed to load desktop tokens: ")
        assert (key_file.read_bytes(), token_file.read_bytes()) == before

    @pytest.mark.parametrize("interrupt", [KeyboardInterrupt(), SystemExit(1)], ids=["KeyboardInterrupt", "SystemExit"])
    def test_an_interrupt_while_loading_reaches_the_caller(self, store, tokenstore, monkeypatch, quorvan_log, interrupt):
        store.save_tokens("a", "r")

        def interrupted(*args, **kwargs):
            raise interrupt

        monkeypatch.setattr(json, "loads", interrupted)
        with pytest.raises(type(interrupt)) as raised:
            tokenstore.TokenStore(store.api_base_url)
        assert raised.value is interrupt and quorvan_log() == []

    def test_a_key_file_that_cannot_be_read_keeps_the_old_token_file(self, store, tokenstore, user_home):
        store.save_tokens("a", "r")
        token_before = (user_home / ".secure_tokens.dat").read_bytes()
        key_file = user_home / ".secure_tokens.key"
        key_file.rename(user_home / "key aside")
        key_file.mkdir()
        store.save_tokens("b", "s")
        assert (store.access_token, store.refresh_token) == ("b", "s")
        assert (user_home / ".secure_tokens.dat").read_bytes() == token_before
        key_file.rmdir()
        (user_home / "key aside").rename(key_file)
        again = tokenstore.TokenStore(store.api_base_url)
        assert (again.access_token, again.refresh_token) == ("a", "r")

    def test_a_lost_key_file_is_replaced_and_the_next_save_is_readable_again(self, store, tokenstore, user_home):
        store.save_tokens("a", "r")
        (user_home / ".secure_tokens.key").unlink()
        assert store._load_desktop() == (None, None)
        assert (user_home / ".secure_tokens.key").exists()
        store.save_tokens("a2", "r2")
        assert store._load_desktop() == ("a2", "r2")

    def test_clearing_deletes_the_token_file_only(self, store, user_home):
        store.clear_tokens()  # no file yet: no error
        store.save_tokens("a", "r")
        store.clear_tokens()
        assert (store.access_token, store.refresh_token) == ("", "")
        assert not (user_home / ".secure_tokens.dat").exists()
        assert (user_home / ".secure_tokens.key").exists()

    def test_paths_are_in_the_home_directory(self, store, user_home):
        assert store.key_path == str(user_home / ".secure_tokens.key")
        assert store.token_file == str(user_home / ".secure_tokens.dat")
        assert store.device_encryption_key_path == str(user_home / ".quorvan_device_encryption.key")
        assert store.device_encryption_key_name == "device_encryption_key"
        assert store.local_json_key_name_iso == "local_player_data_json"
        assert store._get_or_create_key() == (user_home / ".secure_tokens.key").read_bytes()

    def test_a_key_made_elsewhere_first_is_the_one_used(self, store, user_home):
        key = ReferenceFernet.generate_key()
        (user_home / ".secure_tokens.key").write_bytes(key)
        assert store._get_or_create_key() == key

    def test_saves_and_clears_from_many_threads_leave_memory_and_file_in_step(self, store, tokenstore, user_home):
        def save_or_clear(worker):
            for step in range(40):
                if (worker + step) % 4 == 0:
                    store.clear_tokens()
                else:
                    store.save_tokens(f"access-{worker}-{step}", f"refresh-{worker}-{step}")

        for _ in range(5):
            run_in_threads(save_or_clear, 6)
            in_memory = (store.access_token, store.refresh_token)
            reloaded = tokenstore.TokenStore(store.api_base_url)
            # A cleared store holds empty texts and no file, which loads as no tokens.
            assert (reloaded.access_token or "", reloaded.refresh_token or "") == in_memory
            assert in_memory == ("", "") or in_memory[0].replace("access", "refresh") == in_memory[1]
