"""Records an upload could not deliver stay on the device, encrypted, for their account alone,
and reach the server at that account's next sign-in; the player is told once."""
import datetime

from support.gameserver.profile import LOGIN_BONUS_EXP

from .conftest import deal_started, kept_for, new_account, run, sign_in_as, until

SENT_LATER = "Your progress could not reach the server; it will be sent later."


def test_an_upload_the_server_does_not_take_is_kept_for_its_account_and_sent_at_its_next_sign_in(
        quorvan, application, at_a_friends_table, site_server, clock, monkeypatch, tmp_path):
    monkeypatch.setattr(quorvan, "_UNSENT_RECORDS_PATH", str(tmp_path / ".unsent_records.dat"))
    me, _, table = at_a_friends_table
    deal_started(quorvan, site_server, clock, table.table_id)
    for _ in range(2):  # the round's upload, then the sign-out's
        site_server.script("PATCH", "/profile/progress/", status=503, json={"detail": "down for a moment"})
    assert site_server.notify(me.user_id, "round.result", table_id=table.table_id, round=1, is_winner=False,
                              is_1v3=False, num_user=1, total_attack_score=120)
    message = quorvan.GameScreen.game_app.root.message_label
    until(clock, lambda: kept_for(quorvan, me) is not None and message.text == SENT_LATER)
    assert kept_for(quorvan, me)["total_losing_rounds"] == 1 and me.progress["total_losing_rounds"] == 0
    with open(quorvan._UNSENT_RECORDS_PATH, "rb") as file:
        assert b"total_losing_rounds" not in file.read()  # encrypted, as the tokens are

    quorvan.on_logout_success()  # its upload fails too
    run(clock, 0.5)
    other = sign_in_as(quorvan, site_server, clock, new_account(site_server))
    run(clock, 0.5)
    assert other.progress["total_losing_rounds"] == 0 and quorvan.player_records["total_losing_rounds"] == 0
    quorvan.on_logout_success()
    run(clock, 0.5)
    assert kept_for(quorvan, me)["total_losing_rounds"] == 1

    sign_in_as(quorvan, site_server, clock, me)
    until(clock, lambda: me.progress["total_losing_rounds"] == 1)
    assert kept_for(quorvan, me) is None and quorvan.player_records["total_losing_rounds"] == 1
    assert other.progress["total_losing_rounds"] == 0


def test_the_daily_bonus_goes_over_the_kept_records_once_they_reach_the_server(
        quorvan, application, site_server, clock, monkeypatch, tmp_path):
    monkeypatch.setattr(quorvan, "_UNSENT_RECORDS_PATH", str(tmp_path / ".unsent_records.dat"))
    me = new_account(site_server)
    me.last_login_date = (datetime.date.today() - datetime.timedelta(days=1)).isoformat()
    kept = dict(me.progress, total_losing_rounds=1, current_exp=40)
    quorvan.token_manager.save_encrypted_local_json({str(me.user_id): kept}, quorvan._UNSENT_RECORDS_PATH)
    site_server.script("PATCH", "/profile/progress/", status=503, json={"detail": "down for a moment"})
    sign_in_as(quorvan, site_server, clock, me)  # the kept records' send fails
    run(clock, 0.5)
    quorvan.on_logout_success()  # its upload carries them
    run(clock, 0.5)
    sign_in_as(quorvan, site_server, clock, me)
    until(clock, lambda: me.last_bonus_date == datetime.date.today().isoformat())
    run(clock, 0.5)
    assert me.progress["total_losing_rounds"] == 1 and me.progress["current_exp"] == 40 + LOGIN_BONUS_EXP
    assert kept_for(quorvan, me) is None
