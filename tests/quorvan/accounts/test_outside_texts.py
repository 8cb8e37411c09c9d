"""The server's answers at a hostile length in the sign-in dialog: a refused sign-in or
registration shows the server's text cut to 80 code points, ending in "…"."""
import pytest

from support.http_standin import Reply

REFUSAL = "Refused. " * 600
FACES = "😀" * 5000


def cut(text, length):
    return text[:length - 1] + "…"


@pytest.mark.parametrize("button, path, answer, shown", [
    ("Sign In", "/login/", Reply(status=400, json={"message": REFUSAL}), cut(REFUSAL, 80)),
    ("Register", "/register/", Reply(status=400, json={"error": FACES}), cut(FACES, 80)),
    ("Register", "/register/", Reply(status=400, json={"error": {"email": [REFUSAL], "password": [FACES]}}),
     cut(REFUSAL, 80) + cut(FACES, 80)),
    ("Register", "/register/", Reply(status=409, json={"message": REFUSAL}), cut(REFUSAL, 80)),
], ids=["sign_in", "register", "field_errors", "register_message"])
def test_a_refusal_shows_the_servers_text_cut(quorvan, dialog, desk, site_server, monkeypatch, button, path, answer,
                                              shown):
    monkeypatch.setattr(quorvan, "on_login_success", lambda reply: None)
    site_server.script("POST", path, answer)
    dialog.open()
    dialog.type("new@example.com", "secret77")
    dialog.press(button)
    desk.after(1)
    assert dialog.status == shown and dialog.is_open
