"""Every upload of records goes through the outbox: written to the device first, sent from there,
removed once the server took it. What the player is told follows what the device and the server
hold: records the device cannot take are said not to be kept, and are sent again while the game
runs; an upload whose answer was lost is not sent again over what the server already holds."""
import threading

from support.threads import wait_for_background_calls

from .conftest import deal_started, kept_for, new_account, run, sign_in_as, until
from .window_steps import pass_quietly

SENT_LATER = "Your progress could not reach the server; it will be sent later."
NOT_KEPT = "Your progress could not be saved on this device; it is sent to the server while the game runs."
KEPT_LINE = "they are kept on this device to be sent later"


def device_full(quorvan, tmp_path, monkeypatch):
    """The outbox file's folder stands where a file is, so no write of it can succeed until the
    file goes (a full disk, as the outbox meets it); returns that file."""
    blocker = tmp_path / "full"
    blocker.write_bytes(b"")
    monkeypatch.setattr(quorvan, "_UNSENT_RECORDS_PATH", str(blocker / ".unsent_records.dat"))
    return blocker


def result(site_server, me, table, won=False):
    assert site_server.notify(me.user_id, "round.result", table_id=table.table_id, round=1, is_winner=won,
                              is_1v3=False, num_user=1, total_attack_score=120)


def test_records_the_device_cannot_take_are_said_so_and_sent_again_while_the_game_runs(
        quorvan, application, at_a_friends_table, site_server, clock, monkeypatch, tmp_path, caplog):
    device_full(quorvan, tmp_path, monkeypatch)
    me, _, table = at_a_friends_table
    deal_started(quorvan, site_server, clock, table.table_id)
    site_server.script("PATCH", "/profile/progress/", status=503, json={"detail": "down for a moment"})
    message = quorvan.GameScreen.game_app.root.message_label
    uploads = len(site_server.requests_to("/profile/progress/"))
    result(site_server, me, table)
    until(clock, lambda: "sent again while the game runs" in caplog.text and message.text == NOT_KEPT)
    assert KEPT_LINE not in caplog.text and me.progress["total_losing_rounds"] == 0
    pass_quietly(clock, 31)  # the server is back before the next try
    until(clock, lambda: me.progress["total_losing_rounds"] == 1)
    pass_quietly(clock, 31)
    wait_for_background_calls()  # a try the clock started meanwhile has reached the server
    assert len(site_server.requests_to("/profile/progress/")) == uploads + 2  # none after the one it took


def test_held_records_go_to_the_device_once_it_takes_them_and_reach_the_next_sign_in(
        quorvan, application, at_a_friends_table, site_server, clock, monkeypatch, tmp_path, caplog):
    blocker = device_full(quorvan, tmp_path, monkeypatch)
    me, _, table = at_a_friends_table
    deal_started(quorvan, site_server, clock, table.table_id)
    # Down for the round's upload, its next tries (a loaded machine's clock may reach more than
    # one before the sign-out) and the sign-out's.
    site_server.script("PATCH", "/profile/progress/", status=503, json={"detail": "down"}, repeat=True)
    result(site_server, me, table)
    until(clock, lambda: "sent again while the game runs" in caplog.text)
    blocker.unlink()  # room again
    pass_quietly(clock, 31)
    until(clock, lambda: KEPT_LINE in caplog.text)
    assert "The records held in memory are kept on this device now." in caplog.text
    assert kept_for(quorvan, me)["total_losing_rounds"] == 1
    until(clock, lambda: quorvan.GameScreen.game_app.root.message_label.text == SENT_LATER)
    quorvan.on_logout_success()
    run(clock, 0.5)
    assert me.progress["total_losing_rounds"] == 0
    site_server.unscript("PATCH", "/profile/progress/")
    sign_in_as(quorvan, site_server, clock, me)
    until(clock, lambda: me.progress["total_losing_rounds"] == 1)
    assert kept_for(quorvan, me) is None


def test_an_upload_whose_answer_was_lost_is_not_sent_again_over_what_the_server_holds(
        quorvan, application, at_a_friends_table, site_server, clock, monkeypatch, caplog):
    me, _, table = at_a_friends_table
    deal_started(quorvan, site_server, clock, table.table_id)
    site_server.lose_answer("PATCH", "/profile/progress/")
    result(site_server, me, table, won=True)
    until(clock, lambda: KEPT_LINE in caplog.text)
    assert me.progress["total_winning_rounds"] == 1 and kept_for(quorvan, me)["total_winning_rounds"] == 1
    monkeypatch.setattr(quorvan, "shutdown_flag", threading.Event())
    application.on_stop()
    wait_for_background_calls()
    uploads = len(site_server.requests_to("/profile/progress/"))
    # The next start finds the server holding them: nothing is sent again, and the entry goes.
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", False)
    quorvan.check_user_info(quorvan.token_manager, quorvan.api_client)
    assert quorvan.IS_LOGGED_IN and kept_for(quorvan, me) is None
    assert len(site_server.requests_to("/profile/progress/")) == uploads
    assert (me.progress["total_winning_rounds"], me.progress["total_losing_rounds"]) == (1, 0)


def test_kept_guest_records_go_over_a_profile_with_more_rounds_and_less_progress(
        quorvan, application, site_server, clock):
    # The first sign-in carried the guest's level 2 up over level 1 with nine rounds, and its
    # upload did not arrive; the next sign-in still sends them.
    me = new_account(site_server, current_level=1, current_exp=90, total_losing_rounds=9)
    me.last_login_date = "2026-01-01"
    guest = dict(me.progress, current_level=2, current_exp=20, next_level_exp=600, total_winning_rounds=3,
                 total_losing_rounds=0)
    quorvan.token_manager.save_encrypted_local_json({str(me.user_id): guest}, quorvan._UNSENT_RECORDS_PATH)
    sign_in_as(quorvan, site_server, clock, me)
    until(clock, lambda: me.progress["current_level"] == 2)
    assert me.progress["total_winning_rounds"] == 3 and kept_for(quorvan, me) is None


def test_records_held_in_memory_reach_the_device_at_the_quit_when_it_takes_them(
        quorvan, application, at_a_friends_table, site_server, clock, monkeypatch, tmp_path, caplog):
    blocker = device_full(quorvan, tmp_path, monkeypatch)
    me, _, table = at_a_friends_table
    deal_started(quorvan, site_server, clock, table.table_id)
    site_server.script("PATCH", "/profile/progress/", status=503, json={"detail": "down"})
    result(site_server, me, table)
    until(clock, lambda: "sent again while the game runs" in caplog.text)
    blocker.unlink()  # room again, before the next try
    monkeypatch.setattr(quorvan, "shutdown_flag", threading.Event())
    application.on_stop()
    wait_for_background_calls()
    assert kept_for(quorvan, me)["total_losing_rounds"] == 1


def test_a_round_counted_over_the_servers_profile_keeps_the_earlier_round_it_lacks(
        quorvan, application, site_server, clock):
    """A single-player round takes the server's profile before it counts; a round before it whose
    upload did not arrive is in the outbox, not in that profile, and still counts."""
    me = sign_in_as(quorvan, site_server, clock, new_account(site_server))
    quorvan.GameScreen.total_attack_score = 100
    quorvan.update_player_records(True, False)  # its upload does not arrive: it stays in the outbox
    assert kept_for(quorvan, me)["total_winning_rounds"] == 1 and me.progress["total_winning_rounds"] == 0
    quorvan.update_player_records(False, False)
    records = quorvan.player_records
    assert (records["total_winning_rounds"], records["total_losing_rounds"]) == (1, 1)
    assert kept_for(quorvan, me)["total_losing_rounds"] == 1 and kept_for(quorvan, me)["total_winning_rounds"] == 1
    quorvan.on_logout_success()
    run(clock, 0.5)
    assert (me.progress["total_winning_rounds"], me.progress["total_losing_rounds"]) == (1, 1)


def test_records_a_sign_out_could_not_keep_reach_the_device_once_it_takes_them_and_nothing_else_is_sent(
        quorvan, application, site_server, clock, monkeypatch, tmp_path, caplog):
    blocker = device_full(quorvan, tmp_path, monkeypatch)
    me = sign_in_as(quorvan, site_server, clock, new_account(site_server))
    quorvan.GameScreen.total_attack_score = 100
    quorvan.update_player_records(True, False)  # held in memory, its upload not made yet
    site_server.script("PATCH", "/profile/progress/", status=503, json={"detail": "down"})  # the sign-out's
    quorvan.on_logout_success()
    until(clock, lambda: "sent again while the game runs" in caplog.text and not quorvan.IS_LOGGED_IN)
    uploads = len(site_server.requests_to("/profile/progress/"))
    blocker.unlink()  # room again
    pass_quietly(clock, 31)
    until(clock, lambda: kept_for(quorvan, me) is not None)
    wait_for_background_calls()  # a send the clock started meanwhile has reached the server
    assert kept_for(quorvan, me)["total_winning_rounds"] == 1
    assert len(site_server.requests_to("/profile/progress/")) == uploads  # signed out: nothing goes
    sign_in_as(quorvan, site_server, clock, me)
    until(clock, lambda: me.progress["total_winning_rounds"] == 1)
    assert kept_for(quorvan, me) is None
