"""An online table on the stand-in game server, for the popups of online play: its host Ada,
the guests Bo and Cy, and the table t1 with all three seated."""
import types

import pytest

from support.gameserver.world import JoinRequest, Table


@pytest.fixture
def online(quorvan, desk, game_server, sign_in):
    world = game_server.world
    ada, bo, cy = (game_server.add_account(f"{n.lower()}@example.com", "correct horse", nickname=n)
                   for n in ("Ada", "Bo", "Cy"))
    table = Table("t1", ada.user_id, seats={ada.user_id: 0, bo.user_id: 1, cy.user_id: 2})
    world.tables[table.table_id] = table
    made = types.SimpleNamespace(server=game_server, world=world, ada=ada, bo=bo, cy=cy, table=table)

    def sit_down(account):
        sign_in(account)
        quorvan.table_ws = types.SimpleNamespace(table_id=table.table_id)
        quorvan.is_table_host = account is ada

    def join_request(account):
        request = JoinRequest(f"r{world.next_id()}", table.table_id, account.user_id, account.nickname)
        world.join_requests[request.request_id] = request
        return request

    made.sign_in = sit_down
    made.join_request = join_request
    made.requests_to = lambda path: game_server.requests_to(path)
    return made
