"""The application at tables of the stand-in, answered on its presence socket about its own join
requests: an answer repeated, for the table it sits at, for a table dissolved meanwhile, and
during a round it plays. Only an answer to a request still waiting moves the user, never off a
round it plays (it is asked instead), and the seat it sits at is left only once the new one is
granted, even when the table sat at deals while the server grants it; an invitation to the
table sat at, accepted, keeps its seat. A table id with a character of its own (`t.4`) is
entered and left like any other."""
import pytest

from support.threads import finish_round_resets

from .conftest import deal_started, friends_table, handlers_at_a_fast_pace, run, sign_in_as_new_user, until
from .window_steps import ask_to_join, button_in, held, press, window_popups  # noqa: F401


@pytest.fixture(params=["ws", "wss"])
def app_server(request, site_server):
    return site_server if request.param == "ws" else request.getfixturevalue("site_over_tls")


def approve(server, me, table, status="approved"):
    server.notify(me.user_id, "table.join_request_result", decision="approve", host_nickname="Cleo",
                  table_id=table.table_id, status=status)


def seated_by_approval(quorvan, server, clock, me, table):
    ask_to_join(quorvan, clock, table.table_id)
    with handlers_at_a_fast_pace(quorvan):  # the entry's round reset, which the socket waits for
        approve(server, me, table)
        until(clock, lambda: server.table_peer(table.table_id, me.user_id) is not None)
    run(clock, 0.5)


@pytest.mark.parametrize("repeated", ["table.join_request_result", "table.join_request_ready"])
def test_an_answer_repeated_at_the_table_it_seated_the_user_at_keeps_the_seat(quorvan, application, app_server, clock,
                                                                              repeated):
    me = sign_in_as_new_user(quorvan, app_server, clock)
    table = friends_table(app_server)
    seated_by_approval(quorvan, app_server, clock, me, table)
    shown = quorvan.table_ws
    deal_started(quorvan, app_server, clock, table.table_id)
    for _ in range(2):
        if repeated == "table.join_request_ready":
            app_server.notify(me.user_id, repeated, table_id=table.table_id)
        else:
            approve(app_server, me, table)
    run(clock, 2.0)
    assert quorvan.table_ws is shown and quorvan.GameScreen.game_app.name == "multi_player"
    assert app_server.requests_to(f"/table/leave/{table.table_id}/") == []
    assert len(app_server.requests_to(f"/table/join/{table.table_id}/")) == 1
    assert me.user_id in table.seats


@pytest.mark.parametrize("answer", ["approved", "ready"])
def test_an_answer_during_a_round_asks_and_a_table_gone_meanwhile_leaves_the_round_alone(quorvan, application,
                                                                                        app_server, clock, answer):
    """Mid-round at one table, the user's approval for another comes after its host dissolved it
    (or its ready notice does): the user is asked, as an invitation asks; Join Table, pressed,
    finds the table gone and the user still plays the round it sat at."""
    me = sign_in_as_new_user(quorvan, app_server, clock)
    playing, gone = friends_table(app_server), friends_table(app_server)
    seated_by_approval(quorvan, app_server, clock, me, playing)
    ask_to_join(quorvan, clock, gone.table_id)
    shown = quorvan.table_ws
    deal_started(quorvan, app_server, clock, playing.table_id)
    with app_server.world.lock:
        del app_server.world.tables[gone.table_id]
    if answer == "ready":
        approve(app_server, me, gone, status="waiting")
        app_server.notify(me.user_id, "table.join_request_ready", table_id=gone.table_id)
    else:
        approve(app_server, me, gone)

    def asking():
        return [p for p in window_popups() if any(getattr(w, "text", None) == "Join Table" for w in p.walk())]
    until(clock, asking)
    assert quorvan.table_ws is shown and app_server.requests_to(f"/table/join/{gone.table_id}/") == []
    press(button_in(asking()[0], "Join Table"))
    until(clock, lambda: app_server.requests_to(f"/table/join/{gone.table_id}/"))
    run(clock, 2.0)
    assert quorvan.table_ws is shown and quorvan.GameScreen.game_app.name == "multi_player"
    assert app_server.requests_to(f"/table/leave/{playing.table_id}/") == [] and me.user_id in playing.seats


def test_a_table_id_of_its_own_characters_is_entered_and_left(quorvan, application, app_server, clock):
    me = sign_in_as_new_user(quorvan, app_server, clock)
    table = friends_table(app_server, table_id="t.4")
    seated_by_approval(quorvan, app_server, clock, me, table)
    assert quorvan.table_ws.table_id == "t.4" and me.user_id in table.seats
    quorvan.on_leave_table(None)
    until(clock, lambda: app_server.requests_to("/table/leave/t.4/"))
    until(clock, lambda: me.user_id not in table.seats)
    finish_round_resets(quorvan, clock.step)
    assert quorvan.GameScreen.game_app.name == "single_player"


def asking():
    return [p for p in window_popups() if any(getattr(w, "text", None) == "Join Table" for w in p.walk())]


def test_a_round_dealt_while_an_approved_join_waits_for_the_server_is_not_left(quorvan, application, app_server,
                                                                               clock, held):
    """The approval comes between rounds; the table sat at deals before the server grants the new
    seat: the user stays in that round, the seat granted is left, and the user is asked."""
    me = sign_in_as_new_user(quorvan, app_server, clock)
    playing, asked = friends_table(app_server), friends_table(app_server)
    seated_by_approval(quorvan, app_server, clock, me, playing)
    ask_to_join(quorvan, clock, asked.table_id)
    shown = quorvan.table_ws
    granted = held(f"/table/join/{asked.table_id}/", "POST")
    approve(app_server, me, asked)
    until(clock, lambda: app_server.requests_to(f"/table/join/{asked.table_id}/"))
    deal_started(quorvan, app_server, clock, playing.table_id)
    granted.set()
    until(clock, asking)
    until(clock, lambda: me.user_id not in asked.seats)
    assert quorvan.table_ws is shown and quorvan.GameScreen.game_app.name == "multi_player"
    assert app_server.requests_to(f"/table/leave/{playing.table_id}/") == [] and me.user_id in playing.seats


def test_an_invitation_to_the_table_sat_at_accepted_keeps_the_seat(quorvan, application, app_server, clock):
    me = sign_in_as_new_user(quorvan, app_server, clock)
    table = friends_table(app_server)
    seated_by_approval(quorvan, app_server, clock, me, table)
    shown = quorvan.table_ws
    app_server.notify(me.user_id, "table.invite", table_id=table.table_id, host_name="Cleo", host_id=table.host_id)
    until(clock, asking)
    press(button_in(asking()[0], "Join Table"))
    until(clock, lambda: len(app_server.requests_to(f"/table/join/{table.table_id}/")) == 2)
    run(clock, 2.0)
    assert quorvan.table_ws is shown and quorvan.GameScreen.game_app.name == "multi_player"
    assert app_server.requests_to(f"/table/leave/{table.table_id}/") == [] and me.user_id in table.seats
    assert quorvan.GameScreen.game_app.root.message_label.text != "Loading table..."


def test_the_presence_socket_goes_on_while_an_approved_join_waits_for_the_server(quorvan, application, app_server,
                                                                                 clock, held, caplog):
    """The server is slow to grant the approved seat: the presence socket's next messages are
    handled meanwhile, and the seat is taken once it is granted."""
    me = sign_in_as_new_user(quorvan, app_server, clock)
    table = friends_table(app_server)
    ask_to_join(quorvan, clock, table.table_id)
    granted = held(f"/table/join/{table.table_id}/", "POST")
    approve(app_server, me, table)
    until(clock, lambda: app_server.requests_to(f"/table/join/{table.table_id}/"))
    app_server.notify(me.user_id, "table.join_request_ready", table_id="t-never-asked")
    until(clock, lambda: any("t-never-asked" in line for line in caplog.messages), seconds=15)
    assert not granted.is_set() and quorvan.table_ws is None
    granted.set()
    until(clock, lambda: quorvan.table_ws is not None and quorvan.GameScreen.game_app.name == "multi_player")
    assert quorvan.table_ws.table_id == table.table_id and me.user_id in table.seats
