"""Ids another player or the server chose, as the running game takes them: an invitation's table
id (Join Table, Next Time) and a join request's id (Accept). At a server that decodes the path
once, each call and the table socket's address reach their own endpoint with the id as itself;
an id that such a server would route elsewhere is never sent, and the player is told as when
the call fails. Over ws and wss."""
import pytest

from support.request_targets import ESCAPING_IDS, KEPT_IDS, routed_paths
from support.threads import finish_round_resets, wait_for_background_calls

from .conftest import friends_table, run, sign_in_as_new_user, until
from .window_steps import button_in, popups_offering, press, table

KEPT = ["t.4", "a b", "é", "%2e%2e", "..%2F..%2Fx", "..;", "\uff0e\uff0e", KEPT_IDS[-1]]  # the last one 10 KB long
ESCAPING = ["..", ".", "a/../../x", "a\\..\\..\\x", "t\x00"]
assert set(KEPT) <= set(KEPT_IDS) and set(ESCAPING) <= set(ESCAPING_IDS)


@pytest.fixture(params=["ws", "wss"])
def app_server(request, site_server):
    return site_server if request.param == "ws" else request.getfixturevalue("site_over_tls")


def sent_since(server, count):
    return routed_paths(server.http.requests[count:])


def invited(quorvan, server, clock, me, table_id, host_id, answer):
    """The stand-in's invitation to table_id, answered with the button `answer`."""
    server.notify(me.user_id, "table.invite", table_id=table_id, host_name="Cleo", host_id=host_id)
    until(clock, lambda: popups_offering(answer))
    press(button_in(popups_offering(answer)[0], answer))


def join_request_accepted(quorvan, server, clock, me, request_id):
    server.notify(me.user_id, "table.join_request", request_id=request_id, requester_nickname="Bo")
    until(clock, lambda: popups_offering("Accept"))
    press(button_in(popups_offering("Accept")[0], "Accept"))
    wait_for_background_calls()
    run(clock, 0.2)


@pytest.fixture
def warnings(quorvan, monkeypatch):
    shown = []
    monkeypatch.setattr(quorvan, "open_warning_popup", lambda title, message: shown.append((title, message)))
    return shown


@pytest.mark.parametrize("table_id", KEPT, ids=range(len(KEPT)))
def test_a_table_of_an_id_of_its_own_is_joined_through_its_socket_left_and_declined(quorvan, application,
                                                                                      app_server, clock, fast_pace,
                                                                                      table_id):
    """The entry's and the leave's round resets at a fast pace: what counts is where the calls go."""
    me = sign_in_as_new_user(quorvan, app_server, clock)
    made = friends_table(app_server, table_id)
    before = len(app_server.http.requests)
    invited(quorvan, app_server, clock, me, table_id, made.host_id, "Join Table")
    until(clock, lambda: app_server.table_peer(table_id, me.user_id) is not None)
    assert quorvan.table_ws.table_id == table_id and me.user_id in made.seats
    quorvan.on_leave_table(None)
    until(clock, lambda: me.user_id not in made.seats)
    finish_round_resets(quorvan, clock.step)
    invited(quorvan, app_server, clock, me, table_id, made.host_id, "Next Time")
    wait_for_background_calls()
    assert sent_since(app_server, before) == [f"/api/table/join/{table_id}/", f"/ws/gametable/{table_id}/",
                                              f"/api/table/leave/{table_id}/", f"/api/table/decline/{table_id}/"]


@pytest.mark.parametrize("request_id", KEPT, ids=range(len(KEPT)))
def test_a_join_request_of_an_id_of_its_own_is_answered(quorvan, application, app_server, clock, request_id):
    me = sign_in_as_new_user(quorvan, app_server, clock)
    before = len(app_server.http.requests)
    join_request_accepted(quorvan, app_server, clock, me, request_id)
    assert sent_since(app_server, before) == [f"/api/table/respond-join/{request_id}/"]


@pytest.mark.parametrize("outside_id", ESCAPING, ids=range(len(ESCAPING)))
def test_an_id_a_decode_would_move_elsewhere_is_never_sent(quorvan, application, app_server, clock, warnings,
                                                           outside_id):
    me = sign_in_as_new_user(quorvan, app_server, clock)
    made = friends_table(app_server)
    before = len(app_server.http.requests)
    invited(quorvan, app_server, clock, me, outside_id, made.host_id, "Join Table")
    until(clock, lambda: warnings)
    assert warnings == [("Join Table", "Unable to join table.")]
    assert quorvan.table_ws is None and quorvan.GameScreen.game_app.name == "single_player"
    invited(quorvan, app_server, clock, me, outside_id, made.host_id, "Next Time")
    join_request_accepted(quorvan, app_server, clock, me, outside_id)
    assert table(quorvan).message_label.text == "Failed to approve join request."
    assert sent_since(app_server, before) == []


def missing(table_id):
    """The payload fields of an invitation whose table id is null, or absent."""
    return {"table_id": None} if table_id == "null" else {}


@pytest.mark.parametrize("table_id", ["null", "absent"])
def test_an_invitation_without_a_table_id_joins_no_table(quorvan, application, app_server, clock, warnings,
                                                         table_id):
    """Join Table fails as a refused join does and Next Time tells nobody: no call goes out for
    a table "None"."""
    me = sign_in_as_new_user(quorvan, app_server, clock)
    made = friends_table(app_server)
    before = len(app_server.http.requests)
    for answer in ("Join Table", "Next Time"):
        app_server.notify(me.user_id, "table.invite", host_name="Cleo", host_id=made.host_id, **missing(table_id))
        until(clock, lambda: popups_offering(answer))
        press(button_in(popups_offering(answer)[0], answer))
        until(clock, lambda: not popups_offering(answer))
    wait_for_background_calls()
    assert warnings == [("Join Table", "Unable to join table.")]
    assert quorvan.table_ws is None and quorvan.GameScreen.game_app.name == "single_player"
    assert sent_since(app_server, before) == []
