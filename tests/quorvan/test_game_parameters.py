"""The tuning record game_params and set_game_parameters."""
import copy

import pytest

TUNING = ("NUM_TRICKS_TO_SHOW", "num_tricks_chosen", "EXP_BONUS", "MAX_LOAD_COUNT", "EXP_ADDITIONAL_MAX",
          "BASE_LEVEL_EXP", "REGISTER_REMINDER_ROUNDS", "MAX_SKIPPED_REWARDED_AD", "AD_BONUS_EXP")


class FakeClient:
    """Answers get_game_params with the records given, one per call."""

    def __init__(self, *answers):
        self.answers = list(answers)
        self.calls = 0

    def get_game_params(self):
        self.calls += 1
        return self.answers.pop(0)


def server_record(**sections):
    record = {
        "game": {"exp_additional_max": 800, "num_tricks_to_show_premium": 12, "exp_bonus_premium": 150,
                 "max_load_count_premium": 5, "base_level_exp": 250},
        "ad": {"register_reminder_rounds": 6, "max_skipped_rewarded_ad": 2, "ad_bonus_exp": 400},
    }
    record.update(sections)
    return record


def tuning(quorvan):
    return {name: getattr(quorvan, name) for name in TUNING}


def test_the_start_values_do_not_come_from_the_built_in_record(quorvan):
    assert tuning(quorvan) == {"NUM_TRICKS_TO_SHOW": 0, "num_tricks_chosen": 0, "EXP_BONUS": 0, "MAX_LOAD_COUNT": 1,
                               "EXP_ADDITIONAL_MAX": 1000, "BASE_LEVEL_EXP": 200, "REGISTER_REMINDER_ROUNDS": 4,
                               "MAX_SKIPPED_REWARDED_AD": 3, "AD_BONUS_EXP": 0}
    params = quorvan.game_params
    assert list(params) == ["game", "network", "ui", "ad", "video"]
    assert params["game"] == {"max_rooms": 200, "reconnect_grace_seconds": 90, "max_load_count_premium": 3,
                              "num_tricks_to_show_premium": 20, "base_level_exp": 200, "exp_bonus_premium": 200}
    assert list(params["ad"]["android"]) == ["int_id_test", "rwd_id_test", "int_id_real", "rwd_id_real"]
    assert params["ad"]["android"] != params["ad"]["ios"]
    assert set(params["video"]["eng"]) == {"demo_1", "demo_2", "demo_3", "demo_4", "more"}
    assert (params["ad"]["ad_bonus_exp"], params["ui"]["num_leaderboard_entries"]) == (300, 20)
    assert (quorvan.int_id_str, quorvan.rwd_id_str) == ("int_id_real", "rwd_id_real")
    assert not hasattr(quorvan, "AdMob")  # desktop: the advertisement bridge is never bound


def test_a_whole_server_record_sets_the_tuning_globals(quorvan):
    quorvan.num_tricks_chosen = 3
    client = FakeClient(server_record(ui={"num_leaderboard_entries": 50}))
    quorvan.set_game_parameters(apiclient=client)
    assert client.calls == 1
    assert tuning(quorvan) == {"NUM_TRICKS_TO_SHOW": 12, "num_tricks_chosen": 12, "EXP_BONUS": 150,
                               "MAX_LOAD_COUNT": 5, "EXP_ADDITIONAL_MAX": 800, "BASE_LEVEL_EXP": 250,
                               "REGISTER_REMINDER_ROUNDS": 6, "MAX_SKIPPED_REWARDED_AD": 2, "AD_BONUS_EXP": 0}
    assert quorvan.game_params["ui"]["num_leaderboard_entries"] == 50
    assert quorvan.game_params["ad"]["ad_bonus_exp"] == 400
    assert quorvan.game_params["game"]["exp_additional_max"] == 800


@pytest.mark.parametrize("section, key, global_name, fallback", [
    ("game", "base_level_exp", "BASE_LEVEL_EXP", 200),
    ("ad", "register_reminder_rounds", "REGISTER_REMINDER_ROUNDS", 5),
    ("ad", "max_skipped_rewarded_ad", "MAX_SKIPPED_REWARDED_AD", 3),
])
@pytest.mark.parametrize("damage", ["missing", "wrong type"])
def test_keys_with_a_fallback_take_it_when_missing_or_of_the_wrong_type(quorvan, section, key, global_name,
                                                                         fallback, damage):
    record = server_record()
    if damage == "missing":
        del record[section][key]
    else:
        record[section][key] = "lots"
    quorvan.set_game_parameters(apiclient=FakeClient(record))
    assert getattr(quorvan, global_name) == fallback


@pytest.mark.parametrize("key, global_name", [
    ("exp_additional_max", "EXP_ADDITIONAL_MAX"),
    ("num_tricks_to_show_premium", "NUM_TRICKS_TO_SHOW"),
    ("exp_bonus_premium", "EXP_BONUS"),
    ("max_load_count_premium", "MAX_LOAD_COUNT"),
])
@pytest.mark.parametrize("bad_value", ["missing", None, "20", True, 2.5])
def test_keys_without_a_fallback_keep_the_value_they_had(quorvan, key, global_name, bad_value):
    quorvan.set_game_parameters(apiclient=FakeClient(server_record()))
    before = getattr(quorvan, global_name)
    record = server_record()
    if bad_value == "missing":
        del record["game"][key]
    else:
        record["game"][key] = bad_value
    quorvan.set_game_parameters(apiclient=FakeClient(record))
    assert getattr(quorvan, global_name) == before


def test_a_partial_record_is_merged_over_the_built_in_one(quorvan):
    built_in = copy.deepcopy(quorvan.game_params)
    quorvan.set_game_parameters(apiclient=FakeClient({
        "game": {"max_rooms": "many", "base_level_exp": 300},
        "ad": {"android": {"rwd_id_real": "unit-9"}, "ios": "not a record"},
        "video": 7,
        "extra": {"kept": True},
    }))
    params = quorvan.game_params
    assert params["game"] == {**built_in["game"], "base_level_exp": 300}
    assert params["ad"]["android"] == {**built_in["ad"]["android"], "rwd_id_real": "unit-9"}
    assert params["ad"]["ios"] == built_in["ad"]["ios"]
    assert params["video"] == built_in["video"] and params["network"] == built_in["network"]
    assert params["extra"] == {"kept": True}
    assert quorvan.BASE_LEVEL_EXP == 300


@pytest.mark.parametrize("answer", [None, {}, [], "payload", {"unknown": 1}, {"game": "not a record"}])
def test_an_unusable_answer_keeps_the_previous_record_and_values(quorvan, answer):
    quorvan.set_game_parameters(apiclient=FakeClient(server_record()))
    record, values = copy.deepcopy(quorvan.game_params), tuning(quorvan)
    quorvan.set_game_parameters(apiclient=FakeClient(answer))
    assert quorvan.game_params == record and tuning(quorvan) == values


def test_a_second_record_replaces_what_the_first_brought(quorvan):
    quorvan.set_game_parameters(apiclient=FakeClient(server_record(extra={"only": "first"})))
    quorvan.set_game_parameters(apiclient=FakeClient(server_record()))
    assert "extra" not in quorvan.game_params


def test_against_the_stand_in_server_a_signed_out_client_changes_nothing(quorvan):
    record = copy.deepcopy(quorvan.game_params)
    quorvan.set_game_parameters(apiclient=quorvan.api_client)
    assert quorvan.game_params == record and quorvan.NUM_TRICKS_TO_SHOW == 0



# The whole-number settings, the range each is taken in (those of the experience the ranges a
# round's update counts with), where the game reads it, what it reads after server_record() when
# a second record's value is refused (a fallback, the value in force, or the built-in one) and
# what game_params then holds (the built-in value).
TUNING_SETTINGS = [
    ("game", "exp_additional_max", 0, 100_000, "EXP_ADDITIONAL_MAX", 800, None),
    ("game", "exp_bonus_premium", 0, 100_000, "EXP_BONUS", 150, 200),
    ("game", "base_level_exp", 1, 10_000, "BASE_LEVEL_EXP", 200, 200),
    ("ad", "ad_bonus_exp", 0, 100_000, None, 300, 300),
    ("game", "num_tricks_to_show_premium", 0, 1000, "NUM_TRICKS_TO_SHOW", 12, 20),
    ("game", "max_load_count_premium", 0, 1000, "MAX_LOAD_COUNT", 5, 3),
    ("ad", "register_reminder_rounds", 0, 1000, "REGISTER_REMINDER_ROUNDS", 5, 4),
    ("ad", "max_skipped_rewarded_ad", 0, 1000, "MAX_SKIPPED_REWARDED_AD", 3, 3),
]

def with_setting(section, key, value):
    record = server_record()
    record[section][key] = value
    return record


def read_setting(quorvan, section, key, global_name):
    return getattr(quorvan, global_name) if global_name else quorvan.game_params[section][key]


@pytest.mark.parametrize("section, key, low, high, global_name, kept, built_in", TUNING_SETTINGS)
def test_a_tuning_setting_at_the_ends_of_its_range_is_taken(quorvan, section, key, low, high, global_name, kept,
                                                             built_in):
    for value in (low, high):
        quorvan.set_game_parameters(apiclient=FakeClient(with_setting(section, key, value)))
        assert read_setting(quorvan, section, key, global_name) == value
        assert quorvan.game_params[section][key] == value


@pytest.mark.parametrize("section, key, low, high, global_name, kept, built_in", TUNING_SETTINGS)
@pytest.mark.parametrize("beyond", ["below", "above", "2**62", "beyond 64 bits", "below 64 bits"])
def test_a_tuning_setting_outside_its_range_is_not_taken(quorvan, caplog, section, key, low, high, global_name, kept,
                                                         built_in, beyond):
    value = {"below": low - 1, "above": high + 1, "2**62": 2 ** 62, "beyond 64 bits": 10 ** 30,
             "below 64 bits": -(10 ** 30)}[beyond]
    quorvan.set_game_parameters(apiclient=FakeClient(server_record()))
    record = with_setting(section, key, value)
    quorvan.set_game_parameters(apiclient=FakeClient(record))
    assert read_setting(quorvan, section, key, global_name) == kept
    assert quorvan.game_params[section].get(key) == built_in
    assert f"The game parameters' {key} {value} is not from {low} to {high}; it is not taken." in caplog.text
    assert record[section][key] == value  # the client's reply is left as it came
