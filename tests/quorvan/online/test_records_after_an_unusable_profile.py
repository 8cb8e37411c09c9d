"""The player's records on the server when the profile read at sign-in gives no records: a read
that fails leaves the player signed out with the session it opened closed (no invitation, table
or round result reaches the player), and a profile without the records keeps the local ones for
this device only: no round's upload sends the local records over the ones the server holds."""
import json
import uuid

import pytest

from support.http_standin import Reply

from .conftest import deal_started, run, seat_at_a_friends_table, until

HELD = {"current_level": 7, "current_exp": 120, "next_level_exp": 1600, "current_title_level": 0,
        "total_winning_rounds": 40, "total_losing_rounds": 22, "best_winning_score": 185, "worst_losing_score": 75}
RESULT = {"is_winner": True, "is_1v3": False, "total_attack_score": 120, "num_user": 1}


@pytest.fixture
def app_server(site_of_its_own):
    """A server of its own: the uploads of other tests on the session's server are not this test's."""
    return site_of_its_own


def new_account(server):
    me = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Mei")
    me.progress.update(HELD)
    return me


@pytest.mark.parametrize("first_read", [
    Reply(status=500, json={"detail": "busy"}),
    Reply(json={"user": None}),
    Reply(json={"user": [1, 2]}),
    Reply(body=b'{"user": ' + b'[' * 5000 + b']' * 5000 + b'}', headers={"Content-Type": "application/json"}),
], ids=["500", "null", "list", "too deep"])
def test_a_profile_read_that_fails_leaves_the_session_and_sends_no_records(quorvan, application, app_server, clock,
                                                                          first_read):
    me = new_account(app_server)
    uploads = len(app_server.requests_to("/profile/progress/"))  # the stand-in serves the whole session
    app_server.script("GET", "/dataprofile/", first_read)
    quorvan.on_login_success(quorvan.api_client.login(me.email, "secret77").json())
    assert quorvan.IS_LOGGED_IN is False
    run(clock, 2.0)  # what the presence socket, once started, needs to be seen
    assert me.user_id not in app_server.presence
    assert quorvan.ws_mgr._session_id is None and quorvan.api_client.session_id is None
    quorvan.on_round_results(*RESULT.values())  # a result that still comes counts on this device only
    run(clock, 4.0)  # past the records' pause and upload
    assert app_server.requests_to("/profile/progress/")[uploads:] == []
    assert me.progress == HELD


def test_a_profile_read_without_records_never_overwrites_the_servers(quorvan, application, app_server, clock):
    me = new_account(app_server)
    without_records = {k: v for k, v in me.user_record().items() if k not in HELD}
    app_server.script("GET", "/dataprofile/", Reply(json={"user": without_records}))
    quorvan.on_login_success(quorvan.api_client.login(me.email, "secret77").json())
    until(clock, lambda: me.user_id in app_server.presence)
    _, table = seat_at_a_friends_table(quorvan, app_server, clock, me)
    deal_started(quorvan, app_server, clock, table.table_id)
    assert app_server.notify(me.user_id, "round.result", **RESULT)
    run(clock, 4.0)  # past the records' pause and upload
    uploads = [json.loads(r.body) for r in app_server.requests_to("/profile/progress/")]
    assert me.progress == HELD, uploads
