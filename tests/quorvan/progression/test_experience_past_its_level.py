"""Experience at or past what completes its level, as the server may grant it: the records take
it from the profile and the guest's file alike, keep it through a round's update whatever the
level unit is by then, and the update's level loop passes every level it fills."""
import pytest

from .test_records_no_round_can_reach import through_the_guests_file, through_the_profile

MOST = 10 ** 9  # the largest count the records take


def progress(records):
    return records["current_level"], records["current_exp"], records["next_level_exp"]


def at_level_1(exp):
    return {"current_level": 1, "current_exp": exp, "next_level_exp": 400}


# Level 1 completes at 400. The experience taken at level 1, and (level, experience, next level's
# experience) after a lost round adds 40 to it.
TAKEN = [
    (0, (1, 40, 400)),
    (359, (1, 399, 400)),  # the round ends one below the level's end
    (360, (2, 0, 600)),    # exactly at it
    (361, (2, 1, 600)),
    (399, (2, 39, 600)),   # taken one below what completes the level
    (400, (2, 40, 600)),   # exactly what completes it
    (401, (2, 41, 600)),   # one above
    (2000, (4, 240, 1000)),  # 400 + 600 + 800 passed in one round
    (MOST, (3161, 492040, 632400)),
]


@pytest.mark.parametrize("entrance", [through_the_profile, through_the_guests_file])
@pytest.mark.parametrize("exp, after_a_round", TAKEN)
def test_experience_up_to_the_largest_count_is_taken_and_a_round_passes_the_levels_it_fills(
        quorvan, signed_out, entrance, exp, after_a_round, caplog):
    entrance(quorvan, at_level_1(exp))
    assert progress(quorvan.player_records) == (1, exp, 400)
    assert quorvan._refused_profile_fields == frozenset()
    assert "current_exp" not in caplog.text
    quorvan.update_player_records(False, False, 30, 1)
    assert progress(quorvan.player_records) == after_a_round


@pytest.mark.parametrize("exp", [-1, MOST + 1])
def test_experience_below_zero_or_past_the_largest_count_is_refused(quorvan, signed_out, exp):
    quorvan.player_records.update(current_exp=70)
    through_the_profile(quorvan, at_level_1(exp))
    assert progress(quorvan.player_records) == (1, 70, 400)  # the local one, for this device only
    assert "current_exp" in quorvan._refused_profile_fields
    through_the_guests_file(quorvan, at_level_1(exp))
    assert progress(quorvan.player_records) == (1, 0, 400)  # the file is repaired to the default


@pytest.mark.parametrize("unit, exp, won, total, after_a_round", [
    (100, 350, True, 85, (2, 230, 300)),   # 350 + 80 passes level 1, which now completes at 200
    (300, 500, False, 30, (1, 540, 600)),  # 500 + 40 stays in level 1, which now completes at 600
])
def test_experience_taken_before_the_servers_level_unit_counts_on_the_servers_curve(
        quorvan, signed_out, monkeypatch, unit, exp, won, total, after_a_round):
    through_the_profile(quorvan, at_level_1(exp))
    assert quorvan._refused_profile_fields == frozenset()
    monkeypatch.setattr(quorvan, "BASE_LEVEL_EXP", unit)  # the game parameters, read after the profile
    quorvan.update_player_records(won, False, total, 1)
    assert progress(quorvan.player_records) == after_a_round
