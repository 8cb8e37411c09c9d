"""The end of an online round: sounds, records, the records popup and the records sent."""
import json
import logging
import math
import types

import pytest

from support.threads import finish_background_calls

from .conftest import deal_started, run, until


@pytest.fixture
def results(quorvan, seat_user, clock, monkeypatch):
    """The multi-player table with the records functions recorded; update_player_records
    answers `raised` (level up, title up). The player is signed in."""
    from kivy.uix.boxlayout import BoxLayout
    state = seat_user(0, True, "open_records_popup", "update_records_popup")
    state.raised, state.content = (False, False), []
    root, calls = state.root, state.calls
    popup = types.SimpleNamespace(content=BoxLayout())
    quorvan.records_popup = popup
    state.popup = popup

    def update_player_records(*args):
        calls.calls.append(("update_player_records", args, clock.now))
        return state.raised
    monkeypatch.setattr(quorvan, "update_player_records", update_player_records, raising=False)
    client = types.SimpleNamespace(update_game_progress=lambda *a, **k: calls.calls.append(
        ("update_game_progress", a + tuple(k.items()), clock.now)))
    monkeypatch.setattr(quorvan, "api_client", client)
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", True)
    for picture in (root.level_up_img, root.title_up_img):
        picture.bind(parent=lambda image, parent: state.content.append(
            (image is root.level_up_img and "level_up" or "title_up", parent is not None, round(clock.now - start[0], 2))))
    start = [clock.now]
    state.start = start
    return state


def run_clock(clock, seconds, step=0.05):
    """Steps the clock frame by frame for `seconds`; before each step the calls on workers (the
    records update and upload) end and their outcomes are shown, at the time they were made."""
    for _ in range(int(round(seconds / step))):
        finish_background_calls(clock.step)
        clock.step(step)
    finish_background_calls(clock.step)


def relative(results, clock):
    return [(name, round(at - results.start[0], 2)) for name, _, at in results.calls.calls]


def test_a_lost_round_without_a_level_change(quorvan, results, clock):
    quorvan.on_round_results(False, False, 42, 3)
    assert results.sounds.events == [("sound_lost", "play")]
    run_clock(clock, 0)
    assert results.calls.of("update_player_records") == [(False, False, 42, 3)]
    run_clock(clock, 1.5)
    assert relative(results, clock) == [("update_player_records", 0), ("update_game_progress", 0),
                                        ("open_records_popup", 0.1), ("update_records_popup", 1.1),
                                        ("update_bottom_display", 1.1)]
    assert results.calls.of("open_records_popup") == [(False, "ENG")]
    assert results.calls.of("update_records_popup") == [(False, False)]
    assert results.calls.of("update_bottom_display") == [(1,)]
    assert results.calls.of("update_game_progress") == [(quorvan.player_records,)]
    assert results.content == [] and results.sounds.events == [("sound_lost", "play")]


def test_a_level_up_in_a_won_round(quorvan, results, clock):
    results.raised = (True, False)
    quorvan.on_round_results(True, False, 120, 4)
    run_clock(clock, 3)
    assert results.sounds.events == [("sound_won", "play"), ("sound_won", "stop"), ("sound_level_up", "play")]
    assert results.content == [("level_up", True, 1.1), ("level_up", False, 1.5 + 1.0)]
    assert results.calls.of("update_records_popup") == [(True, False)]


def test_a_level_and_a_title_up_show_both_pictures_for_their_times(quorvan, results, clock):
    results.raised = (True, True)
    quorvan.on_round_results(False, True, 30, 2)
    run_clock(clock, 3.5)
    assert results.sounds.events == [("sound_lost", "play"), ("sound_lost", "stop"), ("sound_level_up", "play"),
                                     ("sound_lost", "stop"), ("sound_level_up", "play")]
    assert sorted(results.content) == [("level_up", False, 2.5), ("level_up", True, 1.1),
                                       ("title_up", False, 3.0), ("title_up", True, 1.1)]
    assert len(results.calls.of("update_game_progress")) == 1


def test_without_sound_effects_nothing_plays_and_the_rest_is_the_same(quorvan, results, clock, monkeypatch):
    monkeypatch.setattr(quorvan, "sound_effect_on", False)
    results.raised = (True, False)
    quorvan.on_round_results()
    run_clock(clock, 3)
    assert results.sounds.events == []
    assert results.calls.of("update_player_records") == [(False, False, None, 1)]
    assert results.content[0] == ("level_up", True, 1.1)


def test_the_records_go_to_the_server_even_when_the_table_is_left_meanwhile(quorvan, results, clock):
    quorvan.on_round_results(True, False, 90, 4)
    clock.step(0.1)
    quorvan._round_control.stop_rounds()  # leaving the table drops the round's late updates
    run_clock(clock, 1.5)
    assert len(results.calls.of("update_game_progress")) == 1


def test_a_player_not_signed_in_sends_no_records(quorvan, results, clock, caplog):
    quorvan.IS_LOGGED_IN = False
    quorvan.on_round_results(True, False, 90, 4)
    run_clock(clock, 1.5)
    assert results.calls.of("update_player_records") == [(True, False, 90, 4)]
    assert results.calls.of("update_records_popup") == [(False, False)]
    assert results.calls.of("update_game_progress") == []
    assert "Not signed in: the round's records stay on this device." in caplog.text


# The largest round total: 200 points on the table and in the bottom together, the bottom's
# at most 80 counted 2 ** 10 times.
MOST_TOTAL = 200 + 80 * (2 ** 10 - 1)


def refusals(caplog):
    return [r.getMessage() for r in caplog.records if r.getMessage().startswith("A round result was refused")]


@pytest.mark.parametrize("result, named", [
    ((True, False, 1e308, 1), "total_score"),
    ((False, False, math.inf, 1), "total_score"),
    ((False, False, math.nan, 1), "total_score"),
    ((True, False, -5, 1), "total_score"),
    ((True, False, MOST_TOTAL + 1, 1), "total_score"),
    ((True, False, "120", 1), "total_score"),
    ((True, False, 90.5, 2), "total_score"),  # no round total has a fraction
    ((True, False, 1e-300, 2), "total_score"),
    ((True, False, True, 1), "total_score"),
    ((True, False, 120, 12345), "num_user"),
    ((True, False, 120, -7), "num_user"),
    ((True, False, 120, 0), "num_user"),
    ((True, False, 120, 5), "num_user"),
    ((True, False, 120, 2.0), "num_user"),
    ((True, False, 120, True), "num_user"),
    ((True, False, 120, None), "num_user"),
    # A flag is no text ("false" would read as true), list or record.
    (("yes", False, 120, 1), "is_in_winning_team"),
    (("false", False, 120, 1), "is_in_winning_team"),
    (([True], False, 120, 1), "is_in_winning_team"),
    ((True, {"is_1v3": True}, 120, 1), "is_1v3"),
    ((True, math.nan, 120, 1), "is_1v3"),
    (("0", "", math.inf, 10 ** 30), "is_in_winning_team, is_1v3, total_score, num_user"),
])
def test_a_result_no_round_can_give_is_refused_whole(quorvan, results, clock, caplog, result, named):
    before = dict(quorvan.player_records)
    quorvan.on_round_results(*result)
    run_clock(clock, 3)
    assert results.calls.calls == [] and results.sounds.events == [] and results.content == []
    assert quorvan.player_records == before
    assert refusals(caplog) == [f"A round result was refused: its {named} cannot come from a round."]


@pytest.mark.parametrize("result", [(True, False, MOST_TOTAL, 4), (False, True, 0, 1), (True, False, 90.0, 2),
                                    (False, False, None, 3)])
def test_a_result_at_the_edges_of_a_round_is_counted(quorvan, results, clock, caplog, result):
    quorvan.on_round_results(*result)
    run_clock(clock, 1.5)
    assert results.calls.of("update_player_records") == [result]
    assert len(results.calls.of("update_game_progress")) == 1
    assert refusals(caplog) == []


@pytest.mark.parametrize("won, is_1v3, outcome", [
    (None, None, "lost"),  # the flags the result left out
    (1, 0, "won"), (0, 1, "lost"), (7, 0.0, "won"), (1.0, -2, "won"), (False, 10 ** 30, "lost"),
])
def test_a_flag_left_out_or_sent_as_a_number_is_read_as_its_truth(quorvan, results, clock, caplog, won, is_1v3,
                                                                   outcome):
    quorvan.on_round_results(won, is_1v3, 120, 1)
    run_clock(clock, 1.5)
    assert results.sounds.events == [(f"sound_{outcome}", "play")]
    assert results.calls.of("open_records_popup") == [(won, "ENG")]  # handed on as they came
    assert results.calls.of("update_player_records") == [(won, is_1v3, 120, 1)]
    assert len(results.calls.of("update_game_progress")) == 1
    assert refusals(caplog) == []


def test_records_holding_a_value_that_cannot_be_sent_are_repaired_before_the_upload(quorvan, seat_user, clock,
                                                                                      monkeypatch, tmp_path):
    from kivy.uix.boxlayout import BoxLayout
    seat_user(0, True, "open_records_popup", "update_records_popup")
    monkeypatch.setattr(quorvan, "records_popup", types.SimpleNamespace(content=BoxLayout()))
    monkeypatch.setattr(quorvan, "PLAYER_RECORD_PATH", str(tmp_path / ".player_records.dat"))
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", True)
    monkeypatch.setattr(quorvan, "player_records", {**quorvan.player_records_default, "best_winning_score": math.nan,
                                                    "worst_losing_score": math.inf})
    sent = []
    monkeypatch.setattr(quorvan, "api_client", types.SimpleNamespace(
        update_game_progress=lambda records: sent.append(json.dumps(records, allow_nan=False))))
    quorvan.on_round_results(False, False, 30, 1)
    run_clock(clock, 1.5)
    assert [json.loads(body) for body in sent] == [{
        **quorvan.player_records_default, "current_exp": 40, "next_level_exp": 400, "total_losing_rounds": 1,
        "best_winning_score": 0, "worst_losing_score": 30}]


@pytest.fixture(params=["ws", "wss"])
def app_server(request, site_server):
    return site_server if request.param == "ws" else request.getfixturevalue("site_over_tls")


@pytest.mark.parametrize("frame, named", [
    ({"is_winner": True, "is_1v3": False, "total_attack_score": 1e308, "num_user": 1}, "total_score"),
    ({"is_winner": False, "is_1v3": False, "total_attack_score": math.inf, "num_user": 1}, "total_score"),
    ({"is_winner": True, "is_1v3": False, "total_attack_score": 120, "num_user": 12345}, "num_user"),
    ({"is_winner": True, "is_1v3": False, "total_attack_score": 120, "num_user": -7}, "num_user"),
    ({"is_winner": "yes", "is_1v3": False, "total_attack_score": 120, "num_user": 2}, "is_in_winning_team"),
])
def test_a_hostile_result_on_the_presence_socket_changes_no_record_and_sends_nothing(
        quorvan, at_a_friends_table, app_server, clock, caplog, frame, named):
    me, _, table = at_a_friends_table
    deal_started(quorvan, app_server, clock, table.table_id)  # the round the result belongs to
    before = dict(quorvan.player_records)
    uploads = len(app_server.requests_to("/profile/progress/"))
    with caplog.at_level(logging.WARNING):
        # The result names the table the user sits at and its first round, as the stand-in's are.
        assert app_server.notify(me.user_id, "round.result", **frame)
        until(clock, lambda: refusals(caplog), seconds=10)
        run(clock, 3.0)  # past the records' pause and upload
    assert refusals(caplog) == [f"A round result was refused: its {named} cannot come from a round."]
    assert quorvan.player_records == before
    assert app_server.requests_to("/profile/progress/")[uploads:] == []


@pytest.mark.parametrize("frame, gained", [
    ({"total_attack_score": 120}, {"total_losing_rounds": 1, "current_exp": 40}),  # no flag: lost, not alone
    ({"is_winner": 1, "is_1v3": 0, "total_attack_score": 120}, {"total_winning_rounds": 1, "current_exp": 160}),
    ({"is_winner": 0, "is_1v3": 1, "total_attack_score": 100}, {"total_losing_rounds": 1, "current_exp": 140}),
], ids=["flags left out", "won as 1", "alone as 1"])
def test_a_result_with_flags_left_out_or_sent_as_numbers_on_the_presence_socket_is_counted_and_sent(
        quorvan, at_a_friends_table, app_server, clock, caplog, frame, gained):
    me, _, table = at_a_friends_table
    deal_started(quorvan, app_server, clock, table.table_id)
    before = dict(quorvan.player_records)
    uploads = len(app_server.requests_to("/profile/progress/"))
    assert app_server.notify(me.user_id, "round.result", **frame)
    until(clock, lambda: len(app_server.requests_to("/profile/progress/")) > uploads, seconds=20)
    sent = json.loads(app_server.requests_to("/profile/progress/")[-1].body)
    bonus = {"current_exp": app_server.world.game_params["game"]["exp_bonus_premium"]}  # the server's, on every round
    assert {key: sent[key] for key in gained} == {key: before[key] + gain + bonus.get(key, 0)
                                                  for key, gain in gained.items()}
    assert refusals(caplog) == []
