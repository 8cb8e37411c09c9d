"""The records take a number from outside by one rule, whichever way it comes: the server's
profile and the guest's records file refuse the same scores a round's result does, and what
the records hold can always be sent."""
import json
import logging
import math

import pytest

# The largest round total: 200 points on the table and in the bottom together, the bottom's
# at most 80 counted 2 ** 10 times.
MOST_TOTAL = 200 + 80 * (2 ** 10 - 1)

# No round total has a fraction: 90.5 is refused, 90.0 taken as 90.
SCORES = [(0, True), (185, True), (90.0, True), (MOST_TOTAL, True),
          (MOST_TOTAL + 1, False), (5 * 10 ** 8, False), (-40, False), (1e308, False), (math.inf, False),
          (math.nan, False), ("90", False), (True, False), (90.5, False), (1e-300, False)]
SCORE_KEYS = ["best_winning_score", "worst_losing_score"]


class GuestStore:
    """The token store as the check sees it while nobody is signed in, on the real file."""
    refresh_token = ""

    def __init__(self, real):
        self.real = real

    def load_encrypted_local_json(self, path, default=None):
        return self.real.load_encrypted_local_json(path)

    def save_encrypted_local_json(self, data, path):
        return self.real.save_encrypted_local_json(data, path)


@pytest.fixture
def local(quorvan, desk, monkeypatch, tmp_path):
    """Signed out, the records a played record, the guest's file in a scratch folder."""
    records = {**quorvan.player_records_default, "current_level": 4, "current_exp": 30, "best_winning_score": 120,
               "worst_losing_score": 60}
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", False)
    monkeypatch.setattr(quorvan, "player_records", dict(records))
    monkeypatch.setattr(quorvan, "PLAYER_RECORD_PATH", str(tmp_path / ".player_records.dat"))
    return records


@pytest.mark.parametrize("key", SCORE_KEYS)
@pytest.mark.parametrize("value, usable", SCORES)
def test_a_score_of_the_profile(quorvan, local, key, value, usable):
    quorvan.update_local_records({**local, "current_level": 5, key: value})
    assert quorvan.player_records == {**local, "current_level": 5, key: value if usable else local[key]}


@pytest.mark.parametrize("key", SCORE_KEYS)
@pytest.mark.parametrize("value, usable", SCORES)
def test_a_score_of_the_guests_file_is_kept_or_repaired_in_the_file(quorvan, local, key, value, usable, caplog):
    store = GuestStore(quorvan.token_manager)
    store.save_encrypted_local_json({**local, key: value}, quorvan.PLAYER_RECORD_PATH)
    with caplog.at_level(logging.WARNING):
        quorvan.check_user_info(store, None)
    expected = {**local, key: value if usable else 0}
    assert quorvan.player_records == expected
    assert store.load_encrypted_local_json(quorvan.PLAYER_RECORD_PATH) == expected
    repaired = [r.getMessage() for r in caplog.records if r.getMessage().startswith("The records' ")]
    assert repaired == ([] if usable else [f"The records' {key} is missing or not usable; it takes its default."])


@pytest.mark.parametrize("held", [math.inf, -math.inf, math.nan, "120", None, [40], MOST_TOTAL + 1])
def test_a_record_that_could_never_be_sent_is_repaired_by_the_next_round(quorvan, local, held, caplog):
    """A value left in the records (by an older build's round, say) would make every upload of
    them fail: the next round's update repairs it, and the record can be sent again."""
    quorvan.player_records["worst_losing_score"] = held
    with caplog.at_level(logging.WARNING):
        quorvan.update_player_records(True, False, 90)
    assert json.loads(json.dumps(quorvan.player_records, allow_nan=False)) == {
        **local, "current_exp": 30 + 80, "next_level_exp": 1000, "total_winning_rounds": 1, "worst_losing_score": 0}
    assert "The records' worst_losing_score is missing or not usable; it takes its default." in caplog.text


def write_encrypted(quorvan, raw):
    """The guest's file holding `raw` under the device key, as no save of the game writes it."""
    from cryptography.fernet import Fernet
    key = quorvan.token_manager.get_device_encryption_key()
    with open(quorvan.PLAYER_RECORD_PATH, "wb") as file:
        file.write(Fernet(key).encrypt(raw))


@pytest.mark.parametrize("raw", [b"[1, 2, 3]", b"12345", b'"current_level"', b"null", b"{}"])
def test_a_records_file_holding_no_record_is_replaced_at_the_start(quorvan, local, raw, caplog):
    write_encrypted(quorvan, raw)
    store = GuestStore(quorvan.token_manager)
    quorvan.check_user_info(store, None)
    assert quorvan.player_records == local
    assert "The records file holds no records; it is replaced by the default records." in caplog.text
    assert store.load_encrypted_local_json(quorvan.PLAYER_RECORD_PATH) == quorvan.player_records_default
    caplog.clear()
    quorvan.check_user_info(store, None)  # the next start reads the defaults, with no error
    assert quorvan.player_records == quorvan.player_records_default
    assert [r for r in caplog.records if r.levelno >= logging.WARNING] == []


def test_the_guests_file_keeps_only_the_records_fields(quorvan, local):
    store = GuestStore(quorvan.token_manager)
    store.save_encrypted_local_json({**local, "nested": [[[1]]], **{f"k{n}": "x" * 100 for n in range(50)}},
                                    quorvan.PLAYER_RECORD_PATH)
    quorvan.check_user_info(store, None)
    assert quorvan.player_records == local
    assert store.load_encrypted_local_json(quorvan.PLAYER_RECORD_PATH) == local
