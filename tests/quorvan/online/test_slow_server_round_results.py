"""The end of an online round with a slow server: the profile read for a result without its
total and the records' upload wait on the server client's worker while the table goes on
drawing, and the records still reach the server once it answers."""

import pytest

from support.held_answers import frames

from .conftest import deal_started, run, until

RESULT = {"is_winner": True, "is_1v3": False, "num_user": 1}


@pytest.mark.parametrize("method, path, result", [
    ("PATCH", "/profile/progress/", {**RESULT, "total_attack_score": 120}),
    ("GET", "/dataprofile/", RESULT),  # no total: the records take the round's figures from the profile
], ids=["upload", "profile read"])
def test_the_round_results_wait_for_the_server_on_a_worker(quorvan, at_a_friends_table, site_server, held, clock,
                                                           method, path, result):
    me, _, table = at_a_friends_table
    deal_started(quorvan, site_server, clock, table.table_id)
    seen = len(site_server.requests_to(path))
    uploads = len(site_server.requests_to("/profile/progress/"))
    gate = held["api"](path, method)
    assert site_server.notify(me.user_id, "round.result", **result)
    until(clock, lambda: len(site_server.requests_to(path)) > seen, seconds=10.0)
    frames(clock, 1.0)
    assert held["api"].let_go_by_backstop == []  # no frame waited for the held answer
    gate.set()
    run(clock, 3.0)
    assert len(site_server.requests_to("/profile/progress/")) == uploads + 1
    assert me.progress["total_winning_rounds"] == 1
