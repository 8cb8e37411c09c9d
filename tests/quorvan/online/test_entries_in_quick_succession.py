"""The signed-in application asked to enter one friend's table and then, before the server has
answered, another's (two invitations joined one after the other, or a join and then the
friends panel's Create Table): it ends up at the second table, and the server no longer holds
it at the first, as if it had left it with Leave."""
import uuid

import pytest

from support.gameserver.world import Table

from .conftest import run, sign_in_as_new_user, until


@pytest.fixture(params=["ws", "wss"])
def app_server(request, site_server):
    return site_server if request.param == "ws" else request.getfixturevalue("site_over_tls")


def hosted_table(server, nickname):
    host = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname=nickname)
    with server.world.lock:
        table = Table(f"t{server.world.next_id()}", host.user_id, seats={host.user_id: 0})
        server.world.tables[table.table_id] = table
    return table


def test_the_second_of_two_quick_entries_leaves_the_first_table(quorvan, application, app_server, clock):
    me = sign_in_as_new_user(quorvan, app_server, clock)
    first, second = hosted_table(app_server, "Cleo"), hosted_table(app_server, "Dora")
    quorvan.on_enter_table(table_id=first.table_id, is_host=False)
    quorvan.on_enter_table(table_id=second.table_id, is_host=False)
    until(clock, lambda: app_server.table_peer(second.table_id, me.user_id) is not None, seconds=15)
    run(clock, 2.0)
    assert quorvan.table_ws.table_id == second.table_id
    assert me.user_id not in first.seats
