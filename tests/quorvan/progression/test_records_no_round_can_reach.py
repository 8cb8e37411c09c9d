"""Records no sequence of rounds can reach, taken from outside or left by a round's own update:
experience beyond what its level holds (one round then climbs thousands of levels), a level past
the last title (every round then counts a new title and stores one the game has none for)."""
import json

import pytest

from .test_records_from_outside import GuestStore


@pytest.fixture
def signed_out(quorvan, desk, monkeypatch, tmp_path):
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", False)
    monkeypatch.setattr(quorvan, "player_records", dict(quorvan.player_records_default))
    monkeypatch.setattr(quorvan, "PLAYER_RECORD_PATH", str(tmp_path / ".player_records.dat"))


BEYOND = {"current_level": 1, "current_exp": 999_999_999, "total_winning_rounds": 3}


def through_the_profile(quorvan, records):
    quorvan.update_local_records({**quorvan.player_records_default, **records})


def through_the_guests_file(quorvan, records):
    store = GuestStore(quorvan.token_manager)
    store.save_encrypted_local_json({**quorvan.player_records_default, **records}, quorvan.PLAYER_RECORD_PATH)
    quorvan.check_user_info(store, None)


@pytest.mark.parametrize("entrance", [through_the_profile, through_the_guests_file])
def test_experience_beyond_what_its_level_holds_is_not_taken(quorvan, signed_out, entrance):
    entrance(quorvan, BEYOND)
    records = quorvan.player_records
    assert records["current_exp"] < quorvan.calculate_next_level_exp(records["current_level"])
    quorvan.update_player_records(True, False, 120, 1)
    assert quorvan.player_records["current_level"] <= 2


def test_a_level_past_the_last_title_counts_no_new_title_each_round(quorvan, signed_out):
    last = len(quorvan.player_level_titles) - 1
    through_the_profile(quorvan, {"current_level": 50_000, "current_title_level": last})
    raised = [quorvan.update_player_records(True, False, 120, 1)[1] for _ in range(2)]
    sent = json.loads(json.dumps(quorvan.player_records))
    assert raised == [False, False]
    assert sent["current_title_level"] == last
