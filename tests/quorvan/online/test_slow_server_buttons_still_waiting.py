"""Buttons of the running application whose server call, with a slow server, must not stop the
window drawing: the friends panel's Join Table in its list of tables and the sign-in dialog's
Google and Apple buttons (the provider's client id). A frame that waited for a held answer would
meet the hold's backstop."""
import types
import uuid

import pytest

from quorvan.online.conftest import run, sign_in_as_new_user, until
from quorvan.online.window_steps import held, press, table, window_popups
from support.held_answers import frames


def button_in(root, text):
    return [w for w in root.walk(restrict=True) if type(w).__name__ == "RoundedButtonImg" and w.text == text][-1]


def hosted_table(app_server):
    from support.gameserver.world import Table
    host = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Host")
    with app_server.world.lock:
        made = Table(f"t{app_server.world.next_id()}", host.user_id, seats={host.user_id: 0})
        app_server.world.tables[made.table_id] = made
    return host, made


def join_from_the_tables_list(quorvan, app_server, clock, monkeypatch):
    from QuorvCode.friendpanel import FriendsPanel
    sign_in_as_new_user(quorvan, app_server, clock)
    _, hosted = hosted_table(app_server)
    table(quorvan).friend_button.dispatch("on_release")
    until(clock, lambda: any(isinstance(c, FriendsPanel) and c.info_label.text.startswith("Loaded")
                             for c in table(quorvan).children))
    [panel] = [c for c in table(quorvan).children if isinstance(c, FriendsPanel)]
    press(button_in(panel, "Select Table"))

    def rows():
        return [r for r in panel.grid.children if type(r).__name__ == "TableRow" and r.table_id == hosted.table_id]

    until(clock, rows)  # the list comes from the server
    [row] = rows()
    return types.SimpleNamespace(method="POST", path=f"/table/request-join/{hosted.table_id}/",
                                 press=lambda: press(button_in(row, "Join Table")))


def provider(label, path, flow):
    def case(quorvan, app_server, clock, monkeypatch):
        monkeypatch.setattr(quorvan, flow, lambda *args: None)  # no browser
        quorvan.open_login_popup(None)
        run(clock, 0.5)
        [popup] = [p for p in window_popups() if any(type(w).__name__ == "PasswordField" for w in p.walk())]
        return types.SimpleNamespace(method="GET", path=path, press=lambda: press(button_in(popup, label)))
    case.__name__ = flow
    return case


@pytest.mark.parametrize("case", [join_from_the_tables_list,
                                  provider("Sign in with Google", "/auth/gclientid/desktop/", "start_google_login"),
                                  provider("Sign in with Apple", "/auth/aclientid/desktop/", "start_apple_login")])
def test_the_press_keeps_the_window_drawing_while_its_call_waits(quorvan, application, app_server, clock, held,
                                                                 monkeypatch, case):
    made = case(quorvan, app_server, clock, monkeypatch)
    held(made.path, made.method)
    frames(clock, 1.0, made.press)
    assert held.let_go_by_backstop == []  # no frame waited for the held answer
