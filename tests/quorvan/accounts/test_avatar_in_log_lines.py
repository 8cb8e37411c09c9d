"""The own avatar the profile names, drawn on the seat: the picture's name or address is outside
text, also where the toolkit's image loader writes it into a log line."""
import logging

import pytest

from quorvan.app.session_fakes import FakeClient
from support.kivy_env import drain_image_loader

FORGED = "\n2026-01-01 00:00:00 | ERROR | quorvan | seat.py:1 | a forged line\x1b[31m"


@pytest.mark.parametrize("avatar", ["nope" + FORGED + ".zip", "{url}/media/avatars/1/x.png?" + FORGED],
                         ids=["file name", "address"])
def test_no_avatar_text_of_the_profile_starts_a_log_line(quorvan, table, site_server, monkeypatch, caplog, avatar):
    monkeypatch.setattr(quorvan, "save_params", lambda params: None)
    caplog.set_level(logging.INFO)
    quorvan.update_local_params({"avatar": avatar.format(url=site_server.url), "nickname": "Ann"}, FakeClient([]))
    quorvan.GameScreen.update_player_local_display(player_id=0)
    drain_image_loader()
    written = [logging.Formatter().format(record) for record in caplog.records]
    assert [line for line in written if "a forged line" in line and "\n2026" in line] == []
