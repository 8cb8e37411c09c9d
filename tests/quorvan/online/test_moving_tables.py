"""The application seated at a friend's table on the stand-in over https and wss, told on its
presence socket that it may now join another table it asked to join: once the new seat is
granted it leaves the table it sits at as Leave does, so the server and the friend see the
seat free, and takes the new seat."""
import time
import uuid

import pytest

from support.gameserver.players import ScriptedPlayer
from support.gameserver.world import Table

from .conftest import until, until_real
from .window_steps import ask_to_join


@pytest.fixture
def app_server(site_over_tls):
    return site_over_tls


@pytest.mark.parametrize("event, data", [
    ("table.join_request_ready", {}),
    ("table.join_request_result", {"decision": "approve", "host_nickname": "Cleo", "status": "approved"}),
], ids=["ready", "approved"])
def test_joining_another_table_leaves_the_one_the_user_sits_at(quorvan, at_a_friends_table, app_server, clock,
                                                               event, data):
    me, host, table = at_a_friends_table
    friend = ScriptedPlayer(app_server, host, table_id=table.table_id, seat=0)
    friend.start()
    try:
        until_real(lambda: app_server.table_peer(table.table_id, host.user_id) is not None)
        cleo = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname="Cleo")
        with app_server.world.lock:
            other = Table(f"t{app_server.world.next_id()}", cleo.user_id, seats={cleo.user_id: 0})
            app_server.world.tables[other.table_id] = other
        ask_to_join(quorvan, clock, other.table_id)
        app_server.notify(me.user_id, event, table_id=other.table_id, **data)
        until(clock, lambda: app_server.table_peer(other.table_id, me.user_id) is not None, seconds=15)
        assert me.user_id not in app_server.world.tables[table.table_id].seats
        assert len(app_server.requests_to(f"/table/leave/{table.table_id}/")) == 1
        until_real(lambda: ("table_seat_update", "left") in [(kind, d.get("action")) for kind, d in friend.public])
        assert quorvan.table_ws.table_id == other.table_id and quorvan.GameScreen.game_app.name == "multi_player"
        until(clock, lambda: app_server.table_peer(table.table_id, me.user_id) is None, seconds=5)  # socket closed
    finally:
        friend.stop()


def test_an_invitation_joined_at_a_running_table_waits_for_the_server_on_a_worker(quorvan, at_a_friends_table,
                                                                                  app_server, clock):
    """The invitation's Join Table, pressed at the table the user sits at, while the server takes
    3 s to answer the join: the window goes on drawing and says the game is loading, then the
    user sits at the new table, having left the old one."""
    from kivy.core.window import Window
    from kivy.uix.behaviors import ButtonBehavior
    from kivy.uix.modalview import ModalView
    me, _, table = at_a_friends_table
    cleo = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname="Cleo")
    with app_server.world.lock:
        other = Table(f"t{app_server.world.next_id()}", cleo.user_id, seats={cleo.user_id: 0})
        app_server.world.tables[other.table_id] = other

    def slow_join(request):
        time.sleep(3)
        return app_server.http._pattern_handler(request)(request)
    app_server.http.route("POST", f"/api/table/join/{other.table_id}/", slow_join)
    app_server.notify(me.user_id, "table.invite", table_id=other.table_id, host_name="Cleo", host_id=cleo.user_id)

    def join_buttons():
        return [w for c in Window.children if isinstance(c, ModalView) for w in c.walk()
                if isinstance(w, ButtonBehavior) and getattr(w, "text", None) == "Join Table"]
    until(clock, join_buttons, seconds=10)
    (join,) = join_buttons()
    started = time.monotonic()
    join.dispatch("on_release")
    assert time.monotonic() - started < 2.0  # the return to the single-player table's own 1 s pause, not 3 s
    clock.step(0)
    # The seat sat at is left only once the new one is granted.
    assert quorvan.GameScreen.game_app.name == "multi_player" and quorvan.table_ws.table_id == table.table_id
    assert quorvan.GameScreen.game_app.root.message_label.text == "Loading the game table..."
    assert me.user_id in app_server.world.tables[table.table_id].seats
    until(clock, lambda: app_server.table_peer(other.table_id, me.user_id) is not None, seconds=15)
    assert quorvan.GameScreen.game_app.name == "multi_player" and quorvan.table_ws.table_id == other.table_id
    assert me.user_id not in app_server.world.tables[table.table_id].seats
