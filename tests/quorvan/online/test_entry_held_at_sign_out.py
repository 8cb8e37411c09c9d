"""The application asks to join a friend's table while the server is slow to answer, and the
user signs out (the log-out confirmation's Yes) before the answer is in: once it comes, the
signed-out application stays at the single-player table, with no table socket."""
import logging
import uuid

import pytest

from support.gameserver.world import Table

from .conftest import run, sign_in_as_new_user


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
