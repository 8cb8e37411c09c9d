"""The server's texts at a hostile length in the dashboard: the profile's nickname in the
greeting (cut to 20 code points) and a refused password change (cut to 80), each ending in
"…" inside the dashboard's own words."""
import pytest
from kivy.uix.label import Label

from quorvan.dashboard.helpers import button, fill, open_password_form, press
from support.http_standin import Reply

FACES = "😀" * 5000
REFUSAL = "Refused. " * 600


def cut(text, length):
    return text[:length - 1] + "…"


@pytest.mark.parametrize("nickname, shown", [
    ("😀" * 60, cut("😀" * 60, 20)),  # a name the profile may hold, longer than the line
    (FACES, "Player "),  # no sane name at all: the default greets
], ids=["long", "insane"])
def test_the_greeting_shows_the_profiles_nickname_cut(quorvan, player, desk, nickname, shown):
    player.account.nickname = nickname
    popup = player.open_dashboard()
    [greeting] = [w for w in popup.walk() if isinstance(w, Label) and w.text.startswith("Hello")]
    assert greeting.text == "Hello, " + shown + "!"


@pytest.mark.parametrize("error", [REFUSAL, {"non_field_errors": [REFUSAL]}], ids=["error", "non_field_errors"])
def test_a_refused_password_change_shows_the_servers_text_cut(quorvan, player, desk, site_server, error):
    site_server.script("POST", "/auth/change_password_app/", Reply(status=400, json={"ok": False, "error": error}))
    form, entries, error_line = open_password_form(quorvan, player, desk)
    fill(entries, "wrong horse", "new horse 1", "new horse 1")
    press(button(form, "Confirm"))
    assert error_line.text == cut(REFUSAL, 80)
