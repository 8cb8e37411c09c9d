"""A round at one online table while one of the user's two sockets lags behind the other, as two
connections over different paths do: the table socket brings the deal's start after the user's
deal, bottom and counter-call offer, or the presence socket brings each of the user's turns
after the table announced the plays before it, and the result after the table's end of the
round. The application, hosting three scripted friends on the stand-in over ws and wss, plays
its part through the table's buttons: the round ends as rounds end, every play of the user's
seat is the user's own, and the round counts once."""
import queue
import threading
import time

import pytest

from .conftest import until
from .test_online_round import User, progress_updates
from .test_outages import hosting_three_friends

TURN_TIME = 6.0  # the server plays for a user who does not answer within it


@pytest.fixture(params=["ws", "wss"])
def app_server(request, site_server):
    return site_server if request.param == "ws" else request.getfixturevalue("site_over_tls")


class Lag:
    """What the stand-in sends the user on one of its sockets, delivered `seconds` late and in
    order."""

    def __init__(self, peer, seconds, monkeypatch):
        self.due, self.seconds, self.stopped = queue.Queue(), seconds, threading.Event()
        monkeypatch.setattr(peer, "send", lambda kind, send=peer.send, **data: self.later(send, kind, **data))
        threading.Thread(target=self.deliver, daemon=True).start()

    def later(self, send, *args, **data):
        self.due.put((time.monotonic() + self.seconds, send, args, data))

    def deliver(self):
        while not self.stopped.is_set():
            try:
                at, send, args, data = self.due.get(timeout=0.05)
            except queue.Empty:
                continue
            time.sleep(max(0.0, at - time.monotonic()))
            send(*args, **data)


# The lag is held to the game's waits, which the pace scales: the presence socket's 0.3 s at a fifth
# of the pace is 1.5 s at the full one, each of the user's turns that much after the plays before it.
@pytest.mark.parametrize("socket, seconds, pace", [("table", 0.3, 1.0), ("table", 2.0, 0.2), ("presence", 0.3, 0.2)],
                         ids=["the table socket lags", "the whole deal comes first, paced short",
                              "the presence socket lags"])
def test_a_round_with_one_socket_behind_the_other_plays_to_its_end(quorvan, application, friends, app_server, clock,
                                                                    monkeypatch, socket, seconds, pace):
    """At a short pace the hand redraws of a deal that waited for its start come before the
    table's clearing for that deal unless they are handed on after it."""
    log, me, table_id, token = hosting_three_friends(quorvan, app_server, friends, clock, monkeypatch, TURN_TIME)
    quorvan._round_control.set_pace(pace)
    told = []
    notify = app_server.notify
    monkeypatch.setattr(app_server, "notify", lambda to, event, **data: (
        told.append(event) if to == me.user_id else None, notify(to, event, **data))[1])
    peer = app_server.table_peer(table_id, me.user_id) if socket == "table" else app_server.presence[me.user_id][1]
    lag = Lag(peer, seconds, monkeypatch)
    user = User(quorvan, clock)
    user.shot = "none wanted"
    try:
        quorvan.GameScreen.game_app.root.start_button.dispatch("on_release")
        until(clock, lambda: app_server.rounds.get(table_id) is not None, seconds=10)
        round_ = app_server.rounds[table_id]
        until(clock, lambda: not round_.thread.is_alive(), seconds=240, act=user.act)
        until(clock, lambda: progress_updates(app_server, token), seconds=30, act=user.act)
    finally:
        lag.stopped.set()
        quorvan._round_control.set_pace(1.0)
    seat = app_server.world.tables[table_id].seats[me.user_id]
    ends = [data["reason"] for kind, event, data in log if kind == "announced" and event == "round.ended"]
    announced = [data for kind, event, data in log
                 if kind == "announced" and event == "card.played" and data["player"] == seat]
    sent = [message["type"] for kind, user_id, message in log if kind == "received" and user_id == me.user_id]
    assert ends == ["finished"]
    assert sent.count("play_cards") == len(announced) == len(user.plays)  # none played for the user
    assert sent.count("put_down_bottom") == told.count("card.bottom") + told.count("anti_call.called")
    assert "bottom.timeout" not in told
    assert quorvan.player_records["total_winning_rounds"] + quorvan.player_records["total_losing_rounds"] == 1
