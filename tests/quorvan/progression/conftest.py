import pytest

from quorvan.popup_desk import desk, sign_in  # noqa: F401


@pytest.fixture
def signed_out(quorvan, desk, monkeypatch, tmp_path):  # noqa: F811
    """Signed out, the default records, the guest's file in a scratch folder."""
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", False)
    monkeypatch.setattr(quorvan, "player_records", dict(quorvan.player_records_default))
    monkeypatch.setattr(quorvan, "PLAYER_RECORD_PATH", str(tmp_path / ".player_records.dat"))
