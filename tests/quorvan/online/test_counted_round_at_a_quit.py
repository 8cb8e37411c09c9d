"""A round the table showed as counted reaches the server when the game quits straight after
the result: once the application stops, no frame runs again, so only what the workers hold
still goes out before the interpreter ends."""
import threading

from support.threads import wait_for_background_calls

from .conftest import deal_started, until


def test_a_quit_straight_after_the_result_still_sends_the_round(quorvan, application, at_a_friends_table, site_server,
                                                                 clock, monkeypatch):
    me, _, table = at_a_friends_table
    deal_started(quorvan, site_server, clock, table.table_id)
    uploads = len(site_server.requests_to("/profile/progress/"))
    assert site_server.notify(me.user_id, "round.result", table_id=table.table_id, round=1, is_winner=False,
                              is_1v3=False, num_user=1, total_attack_score=120)
    until(clock, lambda: quorvan.player_records["total_losing_rounds"] == 1)  # the round is counted
    monkeypatch.setattr(quorvan, "shutdown_flag", threading.Event())
    application.on_stop()
    wait_for_background_calls()
    assert len(site_server.requests_to("/profile/progress/")) == uploads + 1
    assert me.progress["total_losing_rounds"] == 1
