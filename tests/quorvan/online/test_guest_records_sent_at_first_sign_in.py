"""The guest's records sent as a new account's at its first sign-in on this device: the records'
own fields only, whatever else the file holds."""
import json
import uuid

import pytest

from .conftest import until

EXTRA = {"x": [[[[[[[[1]]]]]]]], **{f"k{n}": "x" * 100 for n in range(2000)}}


def test_only_the_records_fields_of_the_guests_file_are_sent(quorvan, application, app_server, clock):
    guest = {**quorvan.player_records_default, "current_level": 5, "current_exp": 100}
    assert quorvan.token_manager.save_encrypted_local_json({**guest, **EXTRA}, quorvan.PLAYER_RECORD_PATH)
    me = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Mei")
    uploads = len(app_server.requests_to("/profile/progress/"))
    quorvan.on_login_success(quorvan.api_client.login(me.email, "secret77").json())
    until(clock, lambda: me.user_id in app_server.presence)
    [sent] = [json.loads(r.body) for r in app_server.requests_to("/profile/progress/")[uploads:]]
    assert set(sent) == set(guest) | {"bonus_exp"}
