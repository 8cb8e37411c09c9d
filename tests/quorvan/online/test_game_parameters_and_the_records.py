"""The experience settings of the server's game parameters (the gain cap, the bonus, the level
unit) are numbers from outside too: whatever they hold, a round either counts to records the
game's own intake takes back from the profile, or is refused, and the next sign-in still takes
the server's records, so no sign-out sends the defaults over them."""
import datetime
import json
import uuid

import pytest

from .conftest import deal_started, run, seat_at_a_friends_table, until

HELD = {"current_level": 3, "current_exp": 120, "next_level_exp": 800, "total_winning_rounds": 4}


@pytest.fixture
def app_server(site_of_its_own):
    return site_of_its_own


def signed_in_account(quorvan, server, clock, held=HELD):
    me = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Mei")
    me.progress.update(held)
    me.last_login_date = datetime.date.today().isoformat()
    quorvan.on_login_success(quorvan.api_client.login(me.email, "secret77").json())
    until(clock, lambda: me.user_id in server.presence)
    assert quorvan.IS_LOGGED_IN
    return me


@pytest.mark.parametrize("settings", [
    {"exp_additional_max": -1000},        # a won round takes 1000 away
    {"exp_bonus_premium": -1_000_000},
    {"exp_bonus_premium": 2 ** 62},       # the award overflows
    {"base_level_exp": 2 ** 60},          # the level's experience is beyond the records
    {"exp_additional_max": 10 ** 30},     # beyond 64 bits: the round's update fails
    {"base_level_exp": 10 ** 30},
], ids=["negative cap", "negative bonus", "huge bonus", "huge unit", "cap beyond 64 bits", "unit beyond 64 bits"])
def test_a_round_sends_only_records_the_profile_gives_back(quorvan, application, app_server, clock, settings):
    app_server.world.game_params["game"].update(settings)
    me = signed_in_account(quorvan, app_server, clock)
    _, table = seat_at_a_friends_table(quorvan, app_server, clock, me)
    deal_started(quorvan, app_server, clock, table.table_id)
    assert app_server.notify(me.user_id, "round.result", is_winner=True,
                             is_1v3=False, total_attack_score=120, num_user=1)
    run(clock, 3.0)  # past the records' pause and upload
    sent = [json.loads(r.body) for r in app_server.requests_to("/profile/progress/")]
    assert len(sent) == 1
    assert sent[0]["total_winning_rounds"] == HELD["total_winning_rounds"] + 1
    assert 0 <= sent[0]["current_exp"] < sent[0]["next_level_exp"] <= 10 ** 9
    quorvan.update_local_records(me.user_record())
    assert quorvan._refused_profile_fields == frozenset()


def test_a_level_unit_beyond_64_bits_leaves_the_servers_records_at_the_next_sign_in(quorvan, application, app_server,
                                                                                    clock):
    app_server.world.game_params["game"]["base_level_exp"] = 10 ** 30
    me = signed_in_account(quorvan, app_server, clock)  # the parameters are read after this sign-in's check
    quorvan.on_logout_success()
    run(clock, 0.5)
    before = dict(me.progress)
    quorvan.on_login_success(quorvan.api_client.login(me.email, "secret77").json())
    run(clock, 0.5)
    quorvan.on_logout_success()
    run(clock, 0.5)
    assert me.progress == before


@pytest.mark.parametrize("unit, exp, result, after_a_round", [
    (200, 450, {"is_winner": False, "is_1v3": True, "total_attack_score": 100}, (2, 190, 600)),  # +140
    (100, 350, {"is_winner": True, "is_1v3": False, "total_attack_score": 85}, (2, 230, 300)),  # +80
    (300, 500, {"is_winner": False, "is_1v3": False, "total_attack_score": 30}, (1, 540, 600)),  # +40
], ids=["granted past the level", "lower unit", "unit above the built-in one"])
def test_experience_the_server_holds_past_its_level_is_taken_and_a_round_counts_on_the_servers_curve(
        quorvan, application, app_server, clock, caplog, unit, exp, result, after_a_round):
    """The profile is read before the game parameters: the intake cannot measure the experience
    against the server's curve, and needs not, since the round's level loop passes what it fills."""
    app_server.world.game_params["game"].update(base_level_exp=unit, exp_bonus_premium=0)  # the round's gain alone
    me = signed_in_account(quorvan, app_server, clock,
                           held={"current_level": 1, "current_exp": exp, "next_level_exp": 400})
    assert quorvan.player_records["current_exp"] == exp
    assert quorvan._refused_profile_fields == frozenset()
    assert "not usable" not in caplog.text
    _, table = seat_at_a_friends_table(quorvan, app_server, clock, me)
    deal_started(quorvan, app_server, clock, table.table_id)
    assert app_server.notify(me.user_id, "round.result", num_user=1, **result)
    until(clock, lambda: app_server.requests_to("/profile/progress/"), seconds=20)
    sent = [json.loads(r.body) for r in app_server.requests_to("/profile/progress/")]
    assert [(body["current_level"], body["current_exp"], body["next_level_exp"]) for body in sent] == [after_a_round]
