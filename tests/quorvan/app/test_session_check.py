"""The session check: resuming a sign-in, the login streak, and the records at a sign-in."""
import datetime
import logging

import pytest

from quorvan.app.session_fakes import FakeClient, FakePresence, FakeTokenStore, fake_table

TODAY = datetime.datetime.now(datetime.timezone.utc).date()
GUEST = {"current_level": 5, "current_exp": 40, "next_level_exp": 400, "current_title_level": 1,
         "total_winning_rounds": 9, "total_losing_rounds": 3, "best_winning_score": 120, "worst_losing_score": 40}


def days_ago(days):
    return (TODAY - datetime.timedelta(days=days)).isoformat()


def profile(**fields):
    return {"avatar": "avatar_22.zip", "nickname": "Ann", "language": "en", **fields}


@pytest.fixture
def world(quorvan, monkeypatch, tmp_path):
    """The module state the check writes, with the presence socket and the guest file faked."""
    events = []
    monkeypatch.setattr(quorvan, "ws_mgr", FakePresence(events))
    monkeypatch.setattr(quorvan, "save_params", lambda params: None)
    guest_file = tmp_path / ".player_records.dat"
    monkeypatch.setattr(quorvan, "PLAYER_RECORD_PATH", str(guest_file))
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", False)
    monkeypatch.setattr(quorvan, "exp_award_msg", "")
    monkeypatch.setattr(quorvan, "player_records", dict(quorvan.player_records_default))
    monkeypatch.setattr(quorvan.GameScreen, "game_app", None)
    world = type("World", (), {})()
    world.events, world.guest_file = events, guest_file
    return world


def with_guest_file(world, record=GUEST):
    world.guest_file.write_bytes(b"encrypted")
    return FakeTokenStore(guest_file=record)


@pytest.mark.parametrize("refresh_token", [None, ""])
def test_without_a_refresh_token_the_guest_records_are_loaded(quorvan, world, refresh_token):
    store = with_guest_file(world)
    store.refresh_token = refresh_token
    client = FakeClient([])
    quorvan.check_user_info(store, client)
    assert client.calls == [] and quorvan.player_records == GUEST and quorvan.IS_LOGGED_IN is False


def test_an_empty_or_missing_guest_file_keeps_the_records(quorvan, world):
    before = dict(quorvan.player_records)
    quorvan.check_user_info(FakeTokenStore(refresh_token=None), FakeClient([]))
    quorvan.check_user_info(with_guest_file(world, record={}), FakeClient([]))
    assert quorvan.player_records == before


@pytest.mark.parametrize("store, activation, profiles, warning", [
    (FakeTokenStore(expired=True, refresh_works=False), None, [], None),
    (FakeTokenStore(), RuntimeError("Activation failed."), [], "Failed to activate session with existing token."),
    (FakeTokenStore(), {"ok": "yes", "session_id": "s"}, [], "Failed to activate session with existing token."),
    (FakeTokenStore(), None, [None], "Failed to load user profile"),
    (FakeTokenStore(), None, [{}], "Failed to load user profile"),
])
def test_a_failed_resume_counts_as_signed_out_and_keeps_the_guest_progress(quorvan, world, clock, caplog, store,
                                                                           activation, profiles, warning):
    world.guest_file.write_bytes(b"encrypted")
    store.guest_file = GUEST
    table = fake_table()
    quorvan.GameScreen.game_app = table
    quorvan.IS_LOGGED_IN = True  # as a sign-in sets it before the check
    client = FakeClient(profiles, activation)
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.check_user_info(store, client)
    assert quorvan.IS_LOGGED_IN is False and quorvan.player_records == GUEST
    if warning:
        assert warning in [r.getMessage() for r in caplog.records if r.levelno == logging.WARNING]
    else:
        assert client.calls == []  # a failed refresh sends no activation
    assert store.refresh_token == "refresh"  # the tokens stay for the next check
    assert table.root.login_button.text == "Log out"  # changed on the UI thread only
    clock.step(0)
    assert table.root.login_button.text == quorvan.login_button_text and table.root.dashboard_button.disabled


def test_a_resumed_session_reaches_the_socket_before_the_client(quorvan, world):
    client = FakeClient([profile(last_login_date=days_ago(0)), profile()])
    quorvan.check_user_info(FakeTokenStore(), client)
    assert client.calls[0] == ("activate_session", {"device_id": quorvan.INSTALL_ID})
    assert world.events == [("ws_mgr.start", "session-1")] and client.session_id == "session-1"
    assert quorvan.IS_LOGGED_IN is True


@pytest.mark.parametrize("last_login, streak, sent, bonus_notice", [
    (days_ago(1), 4, [{"last_login_date": TODAY.isoformat(), "consecutive_login_days": 5}],
     "Consecutive login 5 days, bonus 500 exp awarded!"),
    (days_ago(1), 59, [{"last_login_date": TODAY.isoformat(), "consecutive_login_days": 60}],
     "Consecutive login 60 days, bonus 5000 exp awarded!"),
    (days_ago(1) + "T23:59:00+00:00", 0, [{"last_login_date": TODAY.isoformat(), "consecutive_login_days": 1}],
     "Consecutive login 1 days, bonus 100 exp awarded!"),
    (days_ago(3), 8, [{"last_login_date": TODAY.isoformat(), "consecutive_login_days": 0}], ""),
    (days_ago(2), 8, [{"last_login_date": TODAY.isoformat(), "consecutive_login_days": 0}], ""),
    (days_ago(0), 8, [], ""),
    (days_ago(-1), 8, [], ""),
    ("last tuesday", 8, [], ""),  # unreadable: the streak is skipped, the rest goes on
])
def test_the_daily_login_streak(quorvan, world, last_login, streak, sent, bonus_notice):
    server_records = {"current_level": 6, "current_exp": 10}
    client = FakeClient([profile(last_login_date=last_login, consecutive_login_days=streak), server_records])
    quorvan.check_user_info(FakeTokenStore(), client)
    assert client.sent("update_profile_settings") == sent
    bonus = [{"records_data": None, "bonus_exp": "login"}] if bonus_notice else []
    assert client.sent("update_game_progress") == bonus
    assert quorvan.exp_award_msg == bonus_notice
    assert quorvan.player_records["current_level"] == 6  # reloaded from the server after the streak


def test_a_bonus_the_server_does_not_grant_is_not_announced(quorvan, world, caplog):
    client = FakeClient([profile(last_login_date=days_ago(1), consecutive_login_days=4), {}])
    client.progress_answer = None  # the bonus upload is refused, or its answer lost
    quorvan.check_user_info(FakeTokenStore(), client)
    assert client.sent("update_game_progress") == [{"records_data": None, "bonus_exp": "login"}]
    assert quorvan.exp_award_msg == ""
    assert "The server did not grant the daily bonus; none is announced." in caplog.text


@pytest.mark.parametrize("again", [None, {}, ["current_level"]])
def test_without_the_second_profile_the_first_ones_records_stand(quorvan, world, again, caplog):
    records = {**GUEST, "current_level": 6}
    client = FakeClient([profile(last_login_date=days_ago(1), **records), again])
    quorvan.check_user_info(FakeTokenStore(), client)
    assert quorvan.IS_LOGGED_IN is True
    assert quorvan.player_records == records
    assert "The profile could not be loaded again; its records are the first load's." in caplog.text


def test_the_bonus_notice_follows_the_profile_language(quorvan, world):
    client = FakeClient([profile(language="zh-hans", last_login_date=days_ago(1), consecutive_login_days=2), {}])
    quorvan.check_user_info(FakeTokenStore(), client)
    assert quorvan.exp_award_msg == "连续登录 3 天，奖励 300 经验值！"
    assert (quorvan.language, quorvan.preferred_language, client.language) == ("CHN", "zh-hans", "zh-hans")


def test_a_profile_without_an_avatar_sends_the_first_avatar_of_the_settings(quorvan, world):
    client = FakeClient([profile(avatar="", last_login_date=days_ago(0)), {}])
    quorvan.check_user_info(FakeTokenStore(), client)
    first = quorvan.params["avatar_files"][0]
    assert client.sent("update_profile_settings") == [{"avatar": first}, {"avatar": first}]


@pytest.mark.parametrize("guest, server, uploaded", [
    ({**GUEST, "current_level": 5}, {"current_level": 1, "current_exp": 0}, True),
    # a profile without its level or experience: whether the guest's are higher cannot be told
    ({**GUEST, "current_level": 5}, {"current_level": 1}, False),
    ({**GUEST, "current_level": 5}, {"current_exp": 0}, False),
    ({**GUEST, "current_level": 3}, {"current_level": 4, "current_exp": 90}, False),
    ({**GUEST, "current_level": 12}, {"current_level": 1}, False),
    ({**GUEST, "current_level": 4, "current_exp": 70}, {"current_level": 4, "current_exp": 60}, True),
    ({**GUEST, "current_level": 4, "current_exp": 60}, {"current_level": 4, "current_exp": 60}, False),
    (None, {"current_level": 8}, False),
])
def test_the_first_recorded_sign_in_never_lowers_the_server_records(quorvan, world, guest, server, uploaded):
    store = with_guest_file(world, guest) if guest else FakeTokenStore()
    client = FakeClient([profile(**server)])
    quorvan.check_user_info(store, client)
    [first] = client.sent("update_profile_settings")
    assert first == {"app_name": "Quorvan", "last_login_date": TODAY.isoformat(), "consecutive_login_days": 0}
    progress = client.sent("update_game_progress")
    if uploaded:
        assert quorvan.player_records == guest
        assert progress == [{"records_data": guest, "bonus_exp": False}]
    else:
        assert progress == []
        expected = quorvan.player_records_default | {k: v for k, v in server.items()}
        assert quorvan.player_records == {key: expected[key] for key in quorvan.player_records_default}


def test_the_own_seat_is_redrawn_on_the_ui_thread(quorvan, world, clock, monkeypatch):
    redrawn = []
    monkeypatch.setattr(quorvan.GameScreen, "update_player_local_display",
                        staticmethod(lambda player_id=0, **kw: redrawn.append(player_id)), raising=False)
    quorvan.GameScreen.game_app = fake_table()
    quorvan.check_user_info(FakeTokenStore(), FakeClient([profile(last_login_date=days_ago(0)), {}]))
    assert redrawn == []
    clock.step(0)
    assert redrawn == [0]


def test_an_error_of_the_server_client_ends_the_check_quietly(quorvan, world, caplog):
    client = FakeClient([ValueError("Expecting value: line 1 column 1")])
    with caplog.at_level(logging.INFO, logger="quorvan"):
        quorvan.check_user_info(with_guest_file(world), client)
    assert any(r.getMessage().startswith("check_user_info failed: ") for r in caplog.records)
    assert quorvan.player_records == GUEST  # still signed out, so the guest keeps the own records
