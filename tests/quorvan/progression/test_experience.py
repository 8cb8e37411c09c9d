"""The end-of-round update of player_records: the gain, the levels, the message line, the
local copy and the tuning values it reads."""
import json
import logging
import os
import threading

import pytest


@pytest.fixture
def records(quorvan, desk, tmp_path):
    """Signed out with a fresh record, its local copy in a scratch file."""
    quorvan.IS_LOGGED_IN = False
    quorvan.player_records = dict(quorvan.player_records_default)
    quorvan.PLAYER_RECORD_PATH = str(tmp_path / ".player_records.dat")
    return quorvan.player_records


def stored(quorvan):
    return quorvan.token_manager.load_encrypted_local_json(quorvan.PLAYER_RECORD_PATH)


def test_curves_with_the_default_and_a_changed_unit(quorvan):
    assert [quorvan.calculate_next_level_exp(level) for level in (1, 10)] == [400, 2200]
    assert [quorvan.desired_levelup_rounds(level) for level in (1, 3, 10, 49)] == [11, 11, 13, 20]
    quorvan.BASE_LEVEL_EXP = 50
    assert quorvan.calculate_next_level_exp(3) == 200


def test_a_won_round_without_a_profile_takes_the_table_total(quorvan, records, desk):
    quorvan.GameScreen.total_attack_score = 120
    assert quorvan.update_player_records(True, False) == (False, False)
    assert quorvan.player_records is records
    assert records == {"current_level": 1, "current_exp": 160, "next_level_exp": 400, "current_title_level": 0,
                       "total_winning_rounds": 1, "total_losing_rounds": 0, "best_winning_score": 120,
                       "worst_losing_score": 0}
    assert list(records) == list(quorvan.player_records_default)
    assert desk.message == "You gained 160 EXP!"
    assert stored(quorvan) == records


def test_a_guests_round_logs_the_missing_profile_as_the_ordinary_case(quorvan, records, caplog):
    quorvan.GameScreen.total_attack_score = 40
    with caplog.at_level(logging.INFO):
        quorvan.update_player_records(False, False)
    assert [(r.levelname, r.getMessage()) for r in caplog.records if "profile" in r.getMessage()] == [
        ("INFO", "Failed to load profile. Cannot update player records to server.")]
    assert not [r for r in caplog.records if r.levelno >= logging.WARNING]


@pytest.mark.parametrize("won, total, is_1v3, award", [
    (True, 85, False, 80), (True, 0, False, 200), (True, 50, True, 280), (True, 480, True, 1000),
    (False, 30, False, 40), (False, 100, True, 140),
])
def test_round_totals_given_by_the_table_handler(quorvan, records, desk, won, total, is_1v3, award):
    quorvan.update_player_records(won, is_1v3, total_score=total)
    assert desk.message == f"You gained {award} EXP!"


def test_several_levels_and_a_title_in_one_round(quorvan, records, desk):
    records.update(current_level=9, current_exp=1990)
    quorvan.AD_BONUS_EXP = 2300
    assert quorvan.update_player_records(True, total_score=85) == (True, True)
    assert (records["current_level"], records["current_exp"], records["next_level_exp"],
            records["current_title_level"]) == (11, 170, 2400, 1)
    assert quorvan.AD_BONUS_EXP == 0
    assert desk.message == "Your EXP has reached level 10. Please sign in to save your progress!"


def test_the_advertisement_bonus_counts_once(quorvan, records):
    quorvan.AD_BONUS_EXP = 300
    quorvan.update_player_records(False, total_score=10)
    quorvan.update_player_records(False, total_score=10)
    assert (records["current_level"], records["current_exp"]) == (1, 340 + 40)
    assert quorvan.AD_BONUS_EXP == 0


def test_chinese_gain_message(quorvan, records, desk):
    quorvan.language = "CHN"
    quorvan.update_player_records(False, total_score=10)
    assert desk.message == "你获得了 40 经验值！"


@pytest.mark.parametrize("level, signed_in, reminder, copied", [
    (10, False, False, True),
    (10, True, False, False),  # the file is the guest's: a signed-in account's records never go there
    (11, False, True, False),
    (11, True, False, False),
])
def test_local_copy_and_sign_in_reminder_by_level(quorvan, records, desk, level, signed_in, reminder, copied):
    records["current_level"] = level
    quorvan.IS_LOGGED_IN = signed_in
    quorvan.update_player_records(False, total_score=10)
    if reminder:
        assert desk.message == "Your EXP has reached level 10. Please sign in to save your progress!"
    else:
        assert desk.message == "You gained 40 EXP!"
    assert os.path.exists(quorvan.PLAYER_RECORD_PATH) is copied


def test_chinese_sign_in_reminder_names_the_reminder_level(quorvan, records, desk):
    quorvan.language = "CHN"
    records["current_level"] = 30
    quorvan.update_player_records(True, total_score=85)
    assert desk.message == "你的经验值已经达到第 10 级了！去注册登录保存游戏进度。"


def test_a_local_copy_that_cannot_be_written_leaves_the_update_standing(quorvan, records, desk, tmp_path):
    blocker = tmp_path / "not-a-folder"
    blocker.write_text("x")
    quorvan.PLAYER_RECORD_PATH = str(blocker / ".player_records.dat")
    assert quorvan.update_player_records(False, total_score=10) == (False, False)
    assert records["current_exp"] == 40


@pytest.mark.parametrize("unit", [0, -200, None])
def test_an_unusable_level_unit_falls_back_to_the_built_in_one(quorvan, records, unit, caplog):
    records.update(current_exp=390)
    quorvan.BASE_LEVEL_EXP = unit
    assert quorvan.update_player_records(True, total_score=85) == (True, False)
    assert (records["current_level"], records["current_exp"], records["next_level_exp"]) == (2, 70, 600)
    assert quorvan.calculate_next_level_exp(1) == 400
    assert "BASE_LEVEL_EXP" in caplog.text


def test_a_missing_cap_is_the_built_in_cap(quorvan, records):
    quorvan.EXP_ADDITIONAL_MAX = None
    quorvan.update_player_records(True, total_score=2000)
    assert (records["current_level"], records["current_exp"]) == (3, 1000 - 400 - 600)


def test_the_human_player_shares_the_record(quorvan, records):
    class Seat:
        player_records = None

    quorvan.GameScreen.human_player = Seat()
    quorvan.update_player_records(False, total_score=10)
    assert quorvan.GameScreen.human_player.player_records is records


def test_from_the_game_thread_the_message_waits_for_the_ui_thread(quorvan, records, desk):
    desk.table.message_label.text = "Round over"
    worker = threading.Thread(target=quorvan.update_player_records, args=(True, False, 85))
    worker.start()
    worker.join()
    assert desk.message == "Round over"
    desk.settle()
    assert desk.message == "You gained 80 EXP!"


@pytest.fixture
def signed_in(records, game_server, sign_in):
    account = game_server.add_account("ada@example.com", "correct horse", nickname="Ada")
    sign_in(account)
    return account


def server_records(**values):
    return {"current_level": 3, "current_exp": 100, "next_level_exp": 800, "current_title_level": 0,
            "total_winning_rounds": 20, "total_losing_rounds": 11, "best_winning_score": 90,
            "worst_losing_score": 60, **values}


def test_signed_in_the_round_total_comes_from_the_reported_scores(quorvan, signed_in, desk):
    quorvan.api_client.update_game_progress({"table_score": 60, "bottom_score": 10, "last_trick_length": 2})
    signed_in.progress = server_records()
    quorvan.GameScreen.total_attack_score = 5  # not used: the server's scores give 60 + 10 * 2 ** 2
    assert quorvan.update_player_records(True, False) == (False, False)
    assert quorvan.player_records == server_records(current_exp=180, total_winning_rounds=21,
                                                    best_winning_score=100)
    assert desk.message == "You gained 80 EXP!"


def test_signed_in_without_reported_scores_the_table_total_counts(quorvan, signed_in, records, caplog):
    signed_in.progress = server_records()
    quorvan.GameScreen.total_attack_score = 30
    quorvan.update_player_records(False, False)
    assert quorvan.player_records is not records  # the server's copy took its place
    assert quorvan.player_records == server_records(current_exp=140, total_losing_rounds=12)
    assert "Profile has no table_score" in caplog.text


def test_a_refused_profile_keeps_the_local_record(quorvan, signed_in, records, caplog, game_server):
    game_server.world.accounts.clear()  # the token no longer names an account
    quorvan.GameScreen.total_attack_score = 30
    quorvan.update_player_records(False, False)
    assert quorvan.player_records is records
    assert records["current_exp"] == 40
    assert "Failed to load profile. Cannot update player records to server." in caplog.text


@pytest.mark.parametrize("figures, warning", [
    ({"table_score": 1e308, "bottom_score": 0, "last_trick_length": 0}, "The profile's table_score is not usable"),
    ({"table_score": 201, "bottom_score": 0, "last_trick_length": 1}, "The profile's table_score is not usable"),
    ({"table_score": -10, "bottom_score": 0, "last_trick_length": 1}, "The profile's table_score is not usable"),
    ({"table_score": 60, "bottom_score": 81, "last_trick_length": 1}, "The profile's bottom_score is not usable"),
    ({"table_score": 60, "bottom_score": 10, "last_trick_length": 10_000},
     "The profile's last_trick_length is not usable"),
    ({"table_score": 60, "bottom_score": 10, "last_trick_length": 11}, "The profile's last_trick_length is not usable"),
    ({"table_score": 150, "bottom_score": 60, "last_trick_length": 2},
     "The profile's table_score and bottom_score hold more than the decks' points"),
    # no round reports a fraction
    ({"table_score": 60, "bottom_score": 10, "last_trick_length": 2.5}, "The profile's last_trick_length is not usable"),
    ({"table_score": 60.5, "bottom_score": 10, "last_trick_length": 1}, "The profile's table_score is not usable"),
    ({"table_score": 60, "bottom_score": 1e-300, "last_trick_length": 1}, "The profile's bottom_score is not usable"),
])
def test_round_figures_of_the_profile_beyond_what_the_game_reports_leave_the_table_total(quorvan, signed_in, desk,
                                                                                        caplog, figures, warning):
    signed_in.progress = server_records()
    signed_in.last_round.update(figures)
    quorvan.GameScreen.total_attack_score = 30
    assert quorvan.update_player_records(True, False) == (False, False)
    assert quorvan.player_records == server_records(current_exp=100 + 120, total_winning_rounds=21)
    assert warning in caplog.text


def test_round_figures_given_as_floats_holding_whole_numbers_give_a_whole_total(quorvan, signed_in, desk):
    signed_in.progress = server_records()
    signed_in.last_round.update(table_score=60.0, bottom_score=10.0, last_trick_length=2.0)
    quorvan.update_player_records(True, False)
    assert json.dumps(quorvan.player_records["best_winning_score"]) == "100"


def test_the_largest_round_figures_the_game_reports_give_their_total(quorvan, signed_in, desk):
    signed_in.progress = server_records()
    signed_in.last_round.update(table_score=120, bottom_score=80, last_trick_length=10)
    quorvan.update_player_records(True, False)
    assert quorvan.player_records["best_winning_score"] == 120 + 80 * 2 ** 10
