"""A round the table showed as counted reaches the server exactly once, whatever the moment of the
quit after it: before the account's worker takes its upload, or while the upload waits for the
server's answer. Once the application stops, no frame runs again: the upload still goes out at
the quit, and the next start's session check sends nothing the server holds already."""
import threading

import pytest

from support.threads import wait_for_background_calls

from .conftest import deal_started, until


def counted_then_held(quorvan, monkeypatch):
    """update_player_records, held once it has counted the round until `go` is set: the worker
    takes the upload after it only then."""
    counted, go = threading.Event(), threading.Event()
    update = quorvan.update_player_records

    def update_then_wait(*args, **kwargs):
        result = update(*args, **kwargs)
        counted.set()
        go.wait(30)
        return result
    monkeypatch.setattr(quorvan, "update_player_records", update_then_wait)
    return counted, go


@pytest.mark.parametrize("moment", ["before the worker takes the upload", "while the upload waits for the server"])
def test_a_quit_after_the_round_is_counted_leaves_it_for_the_server_exactly_once(
        quorvan, application, at_a_friends_table, site_server, clock, monkeypatch, moment):
    me, _, table = at_a_friends_table
    deal_started(quorvan, site_server, clock, table.table_id)
    counted, go = counted_then_held(quorvan, monkeypatch)
    answer = site_server.hold("PATCH", "/profile/progress/") if moment != "before the worker takes the upload" else None
    uploads = len(site_server.requests_to("/profile/progress/"))
    assert site_server.notify(me.user_id, "round.result", table_id=table.table_id, round=1, is_winner=False,
                              is_1v3=False, num_user=1, total_attack_score=120)
    until(clock, counted.is_set)
    assert quorvan.player_records["total_losing_rounds"] == 1  # the round is counted
    monkeypatch.setattr(quorvan, "shutdown_flag", threading.Event())
    if answer is None:
        application.on_stop()
        go.set()
    else:
        go.set()
        until(clock, lambda: len(site_server.requests_to("/profile/progress/")) > uploads)
        application.on_stop()
        answer.set()
    wait_for_background_calls()
    # At the quit itself, with no later start on this device.
    assert len(site_server.requests_to("/profile/progress/")) == uploads + 1
    assert me.progress["total_losing_rounds"] == 1

    # The next start, with the server back: its session check sends what was left on the device.
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", False)
    quorvan.check_user_info(quorvan.token_manager, quorvan.api_client)
    assert quorvan.IS_LOGGED_IN
    assert (me.progress["total_losing_rounds"], me.progress["total_winning_rounds"]) == (1, 0)
    assert quorvan.player_records["total_losing_rounds"] == 1
    assert len(site_server.requests_to("/profile/progress/")) == uploads + 1
