"""A sign-out the server causes while the player sits at a table: a login elsewhere (the presence
socket closed with the kick code) or an access token the server refused. A round's records still
on the server client's worker belong to the account that played it: they never become the
guest's records, nor the next account's at its first sign-in, and the sign-out's own upload does
not stop the window."""
import datetime
import os
import time

import pytest

from support.gameserver.sockets import KICKED
from .conftest import deal_started, new_account, on_thread, run, seat_at_a_friends_table, sign_in_as, until
from .window_steps import held

PLAYED = {"current_level": 3, "current_exp": 100, "next_level_exp": 800, "total_winning_rounds": 9,
          "best_winning_score": 150}


@pytest.fixture
def app_server(site_of_its_own):
    return site_of_its_own


def signed_out_by_the_server(quorvan, server, account, how):
    if how == "login elsewhere":
        server.presence[account.user_id][1].close(KICKED, "signed_in_elsewhere")
    else:
        on_thread(quorvan.on_ws_status, "signed_out")  # as the presence socket reports a refused token


@pytest.mark.parametrize("how", ["login elsewhere", "token refused"])
def test_a_round_on_the_worker_at_such_a_sign_out_reaches_neither_the_guest_nor_the_next_account(
        quorvan, application, app_server, clock, held, how):
    played = new_account(app_server, **PLAYED)
    played.last_login_date = datetime.date.today().isoformat()
    sign_in_as(quorvan, app_server, clock, played)
    _, table = seat_at_a_friends_table(quorvan, app_server, clock, played)
    deal_started(quorvan, app_server, clock, table.table_id)
    gate = held("/dataprofile/")  # a result without its total reads the server's profile
    reads = len(app_server.requests_to("/dataprofile/"))
    assert app_server.notify(played.user_id, "round.result", is_winner=True,
                             is_1v3=False, num_user=1)
    until(clock, lambda: len(app_server.requests_to("/dataprofile/")) > reads)  # the round's update waits on it
    signed_out_by_the_server(quorvan, app_server, played, how)
    until(clock, lambda: quorvan.table_ws is None)  # the sign-out is under way, after the round's update
    gate.set()
    until(clock, lambda: not quorvan.IS_LOGGED_IN, seconds=10)
    run(clock, 3.0)  # past the records' pause and upload
    assert quorvan.player_records == quorvan.player_records_default
    assert not os.path.exists(quorvan.PLAYER_RECORD_PATH)
    following = new_account(app_server)
    before = dict(following.progress)
    sign_in_as(quorvan, app_server, clock, following)
    run(clock, 0.5)
    assert following.progress == before


@pytest.mark.parametrize("how", ["login elsewhere", "token refused"])
def test_such_a_sign_out_does_not_stop_the_window_while_the_server_is_slow(quorvan, application, app_server, clock,
                                                                          held, how):
    played = new_account(app_server, **PLAYED)
    sign_in_as(quorvan, app_server, clock, played)
    seat_at_a_friends_table(quorvan, app_server, clock, played)
    held("/profile/progress/", "PATCH")
    started = time.monotonic()
    signed_out_by_the_server(quorvan, app_server, played, how)
    while quorvan.IS_LOGGED_IN or time.monotonic() - started < 1.0:
        assert time.monotonic() - started < 10, "timed out"
        clock.step(0.02)
        time.sleep(0.004)
    assert held.let_go_by_backstop == []  # no frame waited for the held upload
