"""The application asks to join a friend's table while the server is slow to answer, and the
user signs out (the log-out confirmation's Yes) before the answer is in: once it comes, the
signed-out application stays at the single-player table, with no table socket. The join may
come from a button (the account's worker asks) or from the friend's approval of the user's
request (the presence socket's thread asks)."""
import logging
import uuid

import pytest

from support.gameserver.world import Table

from .conftest import run, sign_in_as_new_user, until
from .window_steps import ask_to_join, button_in, press, sign_out, window_popups


@pytest.fixture(params=["ws", "wss"])
def app_server(request, site_server):
    return site_server if request.param == "ws" else request.getfixturevalue("site_over_tls")


def test_a_seat_answered_after_the_sign_out_is_not_taken(quorvan, application, app_server, clock, caplog):
    from kivy.core.window import Window
    from kivy.uix.behaviors import ButtonBehavior
    from kivy.uix.modalview import ModalView
    me = sign_in_as_new_user(quorvan, app_server, clock)
    host = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname="Cleo")
    with app_server.world.lock:
        table = Table(f"t{app_server.world.next_id()}", host.user_id, seats={host.user_id: 0})
        app_server.world.tables[table.table_id] = table
    answer = app_server.hold("POST", f"/table/join/{table.table_id}/")
    quorvan.on_enter_table(table_id=table.table_id, is_host=False)
    run(clock, 0.5)
    quorvan.open_login_popup(None)
    clock.step(0.1)
    (yes,) = [w for c in Window.children if isinstance(c, ModalView) for w in c.walk()
              if isinstance(w, ButtonBehavior) and getattr(w, "text", None) == "Yes"]
    yes.dispatch("on_release")
    run(clock, 1.0)
    answer.set()
    run(clock, 6.0)
    assert quorvan.IS_LOGGED_IN is False
    assert quorvan.table_ws is None and quorvan.GameScreen.game_app.name == "single_player"
    assert all(user_id != me.user_id for user_id in table.seats)  # left at the server
    assert [r.getMessage() for r in caplog.records if r.levelno >= logging.ERROR] == []


def test_a_seat_an_approval_asked_for_before_the_sign_out_is_left_at_the_server(quorvan, application, app_server,
                                                                                clock, caplog):
    me = sign_in_as_new_user(quorvan, app_server, clock)
    host = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname="Cleo")
    with app_server.world.lock:
        table = Table(f"t{app_server.world.next_id()}", host.user_id, seats={host.user_id: 0})
        app_server.world.tables[table.table_id] = table
    ask_to_join(quorvan, clock, table.table_id)
    answer = app_server.hold("POST", f"/table/join/{table.table_id}/")
    app_server.notify(me.user_id, "table.join_request_result", decision="approve", host_nickname="Cleo",
                      table_id=table.table_id, status="approved")
    until(clock, lambda: app_server.requests_to(f"/table/join/{table.table_id}/"))  # asked on the presence thread
    sign_out(quorvan, clock, release=answer)
    until(clock, lambda: app_server.requests_to(f"/table/leave/{table.table_id}/"))
    run(clock, 2.0)
    assert quorvan.IS_LOGGED_IN is False
    assert quorvan.table_ws is None and quorvan.GameScreen.game_app.name == "single_player"
    assert me.user_id not in table.seats  # left at the server
    assert [r.getMessage() for r in caplog.records if r.levelno >= logging.ERROR] == []


def test_an_approval_whose_join_waits_behind_the_sign_out_asks_for_no_seat(quorvan, application, app_server, clock,
                                                                           monkeypatch, caplog):
    """The account's worker is still busy (a join request to another table that the server is
    slow to take) when the user signs out, and the friend's approval comes meanwhile: its join
    runs after the sign-out, so it asks for nothing and says nothing."""
    warnings = []
    monkeypatch.setattr(quorvan, "open_warning_popup", lambda *args, **kwargs: warnings.append(args))
    me = sign_in_as_new_user(quorvan, app_server, clock)
    host = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname="Cleo")
    with app_server.world.lock:
        table, other = (Table(f"t{app_server.world.next_id()}", host.user_id, seats={host.user_id: 0})
                        for _ in range(2))
        app_server.world.tables.update({table.table_id: table, other.table_id: other})
    root = quorvan.GameScreen.game_app.root
    ask_to_join(quorvan, clock, table.table_id)
    busy = app_server.hold("POST", f"/table/request-join/{other.table_id}/")
    root.join_table_callback(table_id=other.table_id)
    until(clock, lambda: app_server.requests_to(f"/table/request-join/{other.table_id}/"))
    quorvan.open_login_popup(None)
    run(clock, 0.5)
    [popup] = [p for p in window_popups() if any(getattr(w, "text", None) == "Yes" for w in p.walk())]
    press(button_in(popup, "Yes"))
    run(clock, 0.3)
    app_server.notify(me.user_id, "table.join_request_result", decision="approve", host_nickname="Cleo",
                      table_id=table.table_id, status="approved")
    until(clock, lambda: root.message_label.text == "Loading the game table...")  # its join waits on the worker
    busy.set()
    until(clock, lambda: not quorvan.IS_LOGGED_IN)
    run(clock, 2.0)
    assert app_server.requests_to(f"/table/join/{table.table_id}/") == []
    assert quorvan.table_ws is None and quorvan.GameScreen.game_app.name == "single_player"
    assert warnings == [] and "Failed to join table %s." not in [r.msg for r in caplog.records]
