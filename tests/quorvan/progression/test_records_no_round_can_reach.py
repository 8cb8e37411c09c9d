"""Records no sequence of rounds can reach, taken from outside or left by a round's own update:
a level past the last title (every round then counts a new title and stores one the game has
none for), a level unit no round counts with."""
import json

import pytest

from .test_records_from_outside import GuestStore


def through_the_profile(quorvan, records):
    quorvan.update_local_records({**quorvan.player_records_default, **records})


def through_the_guests_file(quorvan, records):
    store = GuestStore(quorvan.token_manager)
    store.save_encrypted_local_json({**quorvan.player_records_default, **records}, quorvan.PLAYER_RECORD_PATH)
    quorvan.check_user_info(store, None)


def test_a_level_past_the_last_title_counts_no_new_title_each_round(quorvan, signed_out):
    last = len(quorvan.player_level_titles) - 1
    through_the_profile(quorvan, {"current_level": 50_000, "current_title_level": last})
    raised = [quorvan.update_player_records(True, False, 120, 1)[1] for _ in range(2)]
    sent = json.loads(json.dumps(quorvan.player_records))
    assert raised == [False, False]
    assert sent["current_title_level"] == last


@pytest.mark.parametrize("entrance", [through_the_profile, through_the_guests_file])
@pytest.mark.parametrize("unit", [10 ** 30, -(10 ** 30), 2 ** 63, 1e308])
def test_a_level_unit_no_round_counts_with_leaves_the_records_taken(quorvan, signed_out, entrance, unit):
    """The level unit a record's experience is measured against is the built-in one then, and
    the intake fails on no value of it."""
    quorvan.BASE_LEVEL_EXP = unit
    entrance(quorvan, {"current_level": 3, "current_exp": 700, "next_level_exp": 800})
    assert quorvan.player_records == {**quorvan.player_records_default, "current_level": 3, "current_exp": 700,
                                      "next_level_exp": 800}
