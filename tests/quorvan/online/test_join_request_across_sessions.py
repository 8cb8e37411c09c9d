"""The user asks to join a friend's table while a round runs there; the friend approves, and the
user reads "Waiting for current game to finish...". The server holds the approved request until
the round ends, then sends its ready notice, whatever the player did meanwhile: it seats the
player after a new sign-in of the same account and after a restart of the application (signed
in by its stored tokens), and nobody else: an answer for another account's request, or for none,
moves the user signed in nowhere."""
import json
import threading
import time
import uuid

import pytest

from support.fresh_python import run_fresh_python
from support.gameserver.players import ScriptedPlayer
from support.gameserver.world import Table

from .conftest import new_account, run, sign_in_as, sign_in_as_new_user, until
from .window_steps import ask_to_join, sign_out

WAITING = "Waiting for current game to finish..."


def table_in_a_round(server):
    """A friend's table whose round runs, so an approved join waits for its end: (host, table)."""
    host = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname="Cleo")
    with server.world.lock:
        table = Table(f"t{server.world.next_id()}", host.user_id, seats={host.user_id: 0})
        table.playing = True
        server.world.tables[table.table_id] = table
    return host, table


def request_of(server, account, table):
    with server.world.lock:
        return next((r for r in server.world.join_requests.values()
                     if r.user_id == account.user_id and r.table_id == table.table_id), None)


def approve(server, host, join_request):
    """The host's Accept, through the server's own call."""
    friend = ScriptedPlayer(server, host)
    assert friend.client.respond_join_request(request_id=join_request.request_id, decision="approve")["ok"]


def end_the_round(server, table):
    """As the server does at a round's end: the approved players who waited are told to come in."""
    with server.world.lock:
        table.playing = False
        ready = [r for r in server.world.join_requests.values() if r.table_id == table.table_id and r.waiting]
        for join_request in ready:
            join_request.waiting = False
    for join_request in ready:
        server.notify(join_request.user_id, "table.join_request_ready", table_id=table.table_id)


@pytest.mark.parametrize("signed_in_again", ["the same account", "another account"])
def test_an_approved_join_waiting_for_the_round_seats_its_account_after_a_new_sign_in(
        quorvan, application, app_server, clock, caplog, signed_in_again):
    me = sign_in_as_new_user(quorvan, app_server, clock)
    host, table = table_in_a_round(app_server)
    ask_to_join(quorvan, clock, table.table_id)
    approve(app_server, host, request_of(app_server, me, table))
    root = quorvan.GameScreen.game_app.root
    until(clock, lambda: root.message_label.text == WAITING)
    sign_out(quorvan, clock)
    other = new_account(app_server)
    sign_in_as(quorvan, app_server, clock, me if signed_in_again == "the same account" else other)
    end_the_round(app_server, table)
    if signed_in_again == "the same account":
        until(clock, lambda: app_server.table_peer(table.table_id, me.user_id) is not None, seconds=15)
        assert quorvan.table_ws.table_id == table.table_id and quorvan.GameScreen.game_app.name == "multi_player"
        return
    app_server.notify(other.user_id, "table.join_request_ready", table_id=table.table_id)  # no request of its own
    run(clock, 2.0)
    assert quorvan.table_ws is None and other.user_id not in table.seats
    assert f"Dropped the presence socket's table.join_request_ready: no join request of the user's waits for " \
           f"table {table.table_id!r}." in caplog.messages


# The application in an interpreter of its own, on the stand-in of the test's process: its first
# start signs in and asks to join, and ends once the approval says it waits; its second start is
# signed in by the tokens the first stored, and stays until it is seated or a minute has passed.
SCRIPT = r"""
import json
from QuorvCode import quorvan
from kivy.clock import Clock
from support.kivy_env import when

quorvan.IS_FIRST_TIME_RUN = False
STEP = {step!r}
app = quorvan.TabloraApp()


def root():
    return quorvan.GameScreen.game_app.root


def ask():
    quorvan.on_login_success(quorvan.api_client.login({email!r}, "secret77").json())
    when(lambda: quorvan.IS_LOGGED_IN, lambda: Clock.schedule_once(press_join, 1.0))  # the friends panel's time


def press_join(*_):
    root().join_table_callback(table_id={table_id!r})
    when(lambda: root().message_label.text == {waiting!r}, app.stop)


def seated():
    return quorvan.table_ws is not None and quorvan.GameScreen.game_app.name == "multi_player"


def report(*_):
    print("SEEN " + json.dumps({{"signed_in": bool(quorvan.IS_LOGGED_IN), "seated": seated(),
                                 "table": getattr(quorvan.table_ws, "table_id", None)}}), flush=True)
    app.stop()


def come_back():
    when(seated, lambda: Clock.schedule_once(report, 0.5))
    Clock.schedule_once(report, 60)


when(lambda: app.root is not None and quorvan.GameScreen.game_app is not None, ask if STEP == "ask" else come_back)
app.run()
"""


def test_an_approved_join_waiting_for_the_round_seats_the_player_after_a_restart(app_server, tmp_path):
    me = new_account(app_server)
    host, table = table_in_a_round(app_server)
    stop = threading.Event()

    def server_side():
        """The host approves the request once it is in; the round ends as soon as the user's
        second start has its presence socket open (its table screen may still be in the making)."""
        def wait_for(condition):
            while not stop.is_set() and not condition():
                time.sleep(0.05)
            return not stop.is_set()
        if not wait_for(lambda: request_of(app_server, me, table) is not None):
            return
        approve(app_server, host, request_of(app_server, me, table))
        if not wait_for(first_run_over.is_set):
            return
        first = app_server.presence_history[-1]
        if wait_for(lambda: app_server.presence.get(me.user_id, (None, first))[1] is not first):
            end_the_round(app_server, table)
        if wait_for(lambda: me.user_id in table.seats):
            seated_at_server.set()
    first_run_over, seated_at_server = threading.Event(), threading.Event()
    threading.Thread(target=server_side, daemon=True).start()
    environment = dict(HOME=str(tmp_path), XDG_DATA_HOME=str(tmp_path / "share"), QUORVAN_WEB_BASE=app_server.url)
    values = dict(email=me.email, table_id=table.table_id, waiting=WAITING)
    try:
        run_fresh_python(SCRIPT.format(step="ask", **values), timeout=120, **environment)
        first_run_over.set()
        printed = run_fresh_python(SCRIPT.format(step="come back", **values), timeout=120, **environment)
    finally:
        stop.set()
    [seen] = [json.loads(line[len("SEEN "):]) for line in printed.splitlines() if line.startswith("SEEN ")]
    assert seen == {"signed_in": True, "seated": True, "table": table.table_id}
    assert seated_at_server.is_set()
