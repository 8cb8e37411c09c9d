"""The nickname a registration proposes from the address: it is a nickname the game itself must
take back at the account's next sign-in."""
import pytest

from quorvan.app.session_fakes import FakeClient


@pytest.mark.parametrize("local_part", ["n" * 288, "n" * 101], ids=["288", "101"])
def test_registration_proposes_only_a_nickname_the_game_takes(quorvan, dialog, desk, site_server, monkeypatch,
                                                              local_part):
    quorvan.params["nickname"] = "Player"
    site_server.script("POST", "/register/", status=400, json={"error": "closed"})
    dialog.open()
    dialog.type(local_part + "@example.com", "secret77")
    dialog.press("Register")
    sent = site_server.requests_to("/register/")[-1].json()["nickname"]
    monkeypatch.setattr(quorvan, "save_params", lambda params: None)
    quorvan.update_local_params({"nickname": sent}, FakeClient([]))  # the account's first sign-in
    assert "nickname" not in quorvan._refused_profile_fields
