"""A round at one online table while the server repeats an event it already sent, as a server
does that repeats its last event after a reconnect: the user's turn to play once the user's play
was announced, the bottom turn once the bottom is down, the deal's start in the middle of the
tricks. The application, hosting three scripted friends on the stand-in over ws and wss, plays
its part through the table's buttons; the repeats change nothing, and the round ends as
rounds end, with every play of the user's seat the user's own."""
import time

import pytest

from .conftest import until
from .test_online_round import User, progress_updates
from .test_outages import hosting_three_friends

TURN_TIME = 4.0  # the server plays for a user who does not answer within it
SHOWN = 0.5  # the application shows an announcement within it
ANSWERED = 1.5  # and the user answers a turn within it


@pytest.fixture(params=["ws", "wss"])
def app_server(request, site_server):
    return site_server if request.param == "ws" else request.getfixturevalue("site_over_tls")


class Repeater:
    """Sends the user one event again, once, after the moment `kind` names: a private event once
    the application has had the time to show what the table socket announced at that moment, and
    the round waits for as long as the user would take to answer it."""

    def __init__(self, server, user_id, kind, monkeypatch):
        self.server, self.user_id, self.kind = server, user_id, kind
        self.told, self.plays, self.repeated = {}, 0, None
        notify, announce = server.notify, server.announce
        self._notify, self._announce = notify, announce
        monkeypatch.setattr(server, "notify", self.notify)
        monkeypatch.setattr(server, "announce", self.announce)

    def notify(self, user_id, event, **data):
        if user_id == self.user_id:
            self.told[event] = data
        return self._notify(user_id, event, **data)

    def announce(self, table_id, event, **data):
        self._announce(table_id, event, **data)
        if self.repeated is not None:
            return
        seat = self.server.world.tables[table_id].seats.get(self.user_id)
        if event == "card.played":
            self.plays += 1
        if self.kind == "card.play" and event == "card.played" and data["player"] == seat:
            self.repeat("card.play")
        elif self.kind == "card.bottom" and event == "card.bottom" and "card.bottom" in self.told:
            self.repeat("card.bottom")
        elif self.kind == "deal.started" and event == "card.played" and self.plays == 12:
            self.repeated = "deal.started"
            self._announce(table_id, "deal.started")

    def repeat(self, event):
        self.repeated = event
        time.sleep(SHOWN)
        self._notify(self.user_id, event, **self.told[event])
        time.sleep(ANSWERED)


@pytest.mark.parametrize("kind", ["card.play", "card.bottom", "deal.started"])
def test_a_repeated_event_leaves_the_round_to_end_as_rounds_end(quorvan, application, friends, app_server, clock,
                                                                 monkeypatch, kind):
    log, me, table_id, token = hosting_three_friends(quorvan, app_server, friends, clock, monkeypatch, TURN_TIME)
    repeater = Repeater(app_server, me.user_id, kind, monkeypatch)
    user = User(quorvan, clock)
    user.shot = "none wanted"
    quorvan.GameScreen.game_app.root.start_button.dispatch("on_release")
    until(clock, lambda: app_server.rounds.get(table_id) is not None, seconds=10)
    round_ = app_server.rounds[table_id]
    until(clock, lambda: not round_.thread.is_alive(), seconds=180, act=user.act)
    until(clock, lambda: progress_updates(app_server, token), seconds=30)

    seat = app_server.world.tables[table_id].seats[me.user_id]
    ends = [data["reason"] for kind_, event, data in log if kind_ == "announced" and event == "round.ended"]
    announced = [data for kind_, event, data in log
                 if kind_ == "announced" and event == "card.played" and data["player"] == seat]
    sent = [message["type"] for kind_, user_id, message in log if kind_ == "received" and user_id == me.user_id]
    assert repeater.repeated == kind
    assert ends == ["finished"]
    assert sent.count("play_cards") == len(announced) == len(user.plays)  # no play twice, none played for the user
    assert sent.count("put_down_bottom") <= 1
    assert quorvan.player_records["total_winning_rounds"] + quorvan.player_records["total_losing_rounds"] == 1
