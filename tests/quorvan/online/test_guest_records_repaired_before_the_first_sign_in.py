"""The guest's records file repaired at a new account's first sign-in: a field it lacks or holds
unusable is filled from the other fields, so the records carried up to the server are records a
round could have left (the experience that completes the level is the level's own)."""
import json
import uuid

import pytest

from .conftest import run


@pytest.fixture
def app_server(site_of_its_own):
    return site_of_its_own


@pytest.mark.parametrize("kept", [{"current_level": 10, "current_exp": 5},
                                  {"current_level": 10, "current_exp": 5, "next_level_exp": "2200"},
                                  {"current_level": 8.0, "current_exp": 0, "next_level_exp": -1}])
def test_the_records_carried_up_hold_the_next_level_of_their_level(quorvan, application, app_server, clock, kept):
    quorvan.token_manager.save_encrypted_local_json(kept, quorvan.PLAYER_RECORD_PATH)
    me = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Mei")
    quorvan.on_login_success(quorvan.api_client.login(me.email, "secret77").json())
    run(clock, 0.5)
    [sent] = [json.loads(r.body) for r in app_server.requests_to("/profile/progress/")]
    assert sent["current_level"] == int(kept["current_level"])
    assert sent["next_level_exp"] == quorvan.calculate_next_level_exp(sent["current_level"])
