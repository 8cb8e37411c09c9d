"""The player's records on the server when the profile read at sign-in gives no records: the
session and the presence socket stay open, an invitation still seats the player, and the
round's result must not upload the local defaults over the records the server holds."""
import json
import uuid

import pytest

from support.gameserver.world import Table
from support.http_standin import Reply

from .conftest import run, until

HELD = {"current_level": 7, "current_exp": 120, "next_level_exp": 1600, "current_title_level": 0,
        "total_winning_rounds": 40, "total_losing_rounds": 22, "best_winning_score": 185, "worst_losing_score": 75}
RESULT = {"is_winner": True, "is_1v3": False, "total_attack_score": 120, "num_user": 1}


@pytest.mark.xfail(strict=True, reason="the round's upload sends the defaults plus one round over the server's records")
@pytest.mark.parametrize("first_read", [
    Reply(status=500, json={"detail": "busy"}),
    Reply(json={"user": None}),
    Reply(json={"user": [1, 2]}),
    Reply(body=b'{"user": ' + b'[' * 5000 + b']' * 5000 + b'}', headers={"Content-Type": "application/json"}),
    "without the records",
], ids=["500", "null", "list", "too deep", "without the records"])
def test_a_profile_read_without_records_never_overwrites_the_servers(quorvan, application, app_server, clock,
                                                                     first_read):
    me = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Mei")
    me.progress.update(HELD)
    if first_read == "without the records":
        first_read = Reply(json={"user": {k: v for k, v in me.user_record().items() if k not in HELD}})
    app_server.script("GET", "/dataprofile/", first_read)
    quorvan.on_login_success(quorvan.api_client.login(me.email, "secret77").json())
    until(clock, lambda: me.user_id in app_server.presence)
    host = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname="Host")
    with app_server.world.lock:
        table = Table(f"t{app_server.world.next_id()}", host.user_id, seats={host.user_id: 0})
        app_server.world.tables[table.table_id] = table
    quorvan.on_enter_table(table_id=table.table_id, is_host=False)  # what the invitation's Join Table does
    until(clock, lambda: app_server.table_peer(table.table_id, me.user_id) is not None)
    assert app_server.notify(me.user_id, "round.result", **RESULT)
    run(clock, 4.0)  # past the records' pause and upload
    uploads = [json.loads(r.body) for r in app_server.requests_to("/profile/progress/")]
    assert me.progress == HELD, uploads
