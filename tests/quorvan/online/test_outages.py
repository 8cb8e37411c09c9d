"""The application at an online table while its sockets are cut, and while the server refuses
the access token, over http and ws and over https and wss.

The user's network goes down at the user's turn for longer than the server's turn time, so the
server plays for the user meanwhile and the round goes on. Neither a press of Play during the
outage nor the turn that was open before it may answer a later turn once the sockets are back:
the server would refuse that play and end the round for everyone."""
import time

import pytest

from .conftest import host_a_table_of_friends, sign_in_as_new_user, until
from .test_online_round import User, progress_updates, short_pauses  # noqa: F401  (a fixture)

TURN_TIME = 1.5  # seconds the stand-in waits for a player's answer
OUTAGE = 3.5  # the server plays for the user, and asks for the user's next turn
PRESS_INTO_THE_OUTAGE = 0.5


@pytest.fixture(params=["ws", "wss"])
def app_server(request):
    return request.getfixturevalue("site_of_its_own" if request.param == "ws" else "site_over_tls")


@pytest.fixture(autouse=True)
def quick_reconnects(monkeypatch):
    """Reconnection delays of 0.1 s doubling up to 0.3 s, for the sockets started in the test."""
    from QuorvCode.services import sockethub
    monkeypatch.setattr(sockethub, "_reconnect_first_delay", 0.1, raising=False)
    monkeypatch.setattr(sockethub, "_reconnect_delay_cap", 0.3, raising=False)


class Outages:
    """Plays the user's part and cuts the user's sockets at the user's turns given by the number
    of plays made before them: at the first, Play is pressed PRESS_INTO_THE_OUTAGE s into it; at
    the second, Play is pressed as soon as the table socket is back, if the table offers it."""

    def __init__(self, quorvan, server, user, me, table_id, at):
        self.q, self.server, self.user, self.me, self.table_id = quorvan, server, user, me, table_id
        self.plan = list(zip(at, ["during", "after"]))
        self.away_at = None
        self.peer = None
        self.returning = False
        self.pressed = {"during": None, "after": None}

    def turn_is_open(self):
        root = self.q.GameScreen.game_app.root
        return not root.play_button.disabled and not self.q.GameScreen.human_player.ready_to_play.is_set()

    def press(self, mode):
        before = len(self.user.plays)
        self.user.act()
        self.pressed[mode] = len(self.user.plays) > before

    def act(self):
        if self.q.GameScreen.human_player is None:
            return
        if self.away_at is None and not self.returning:
            if self.plan and len(self.user.plays) == self.plan[0][0] and self.turn_is_open():
                self.peer = self.server.table_peer(self.table_id, self.me.user_id)
                self.server.cut_off_user(self.me.user_id)
                self.away_at = time.monotonic()
                return
            self.user.act()
            return
        mode = self.plan[0][1]
        if self.away_at is not None:
            away_for = time.monotonic() - self.away_at
            if mode == "during" and self.pressed[mode] is None and away_for >= PRESS_INTO_THE_OUTAGE:
                self.press(mode)
            if away_for >= OUTAGE:
                self.server.let_back(self.me.user_id)
                self.away_at, self.returning = None, True
            return
        back = self.server.table_peer(self.table_id, self.me.user_id)
        if back is None or back is self.peer:
            return
        if mode == "after":
            self.press(mode)
        self.plan.pop(0)
        self.returning = False


def server_log(server, monkeypatch):
    """What the server announces to the table and receives from its players, as it happens."""
    log = []
    announce, table_action = server.announce, server.table_action

    def announced(table_id, event, **data):
        log.append(("announced", event, data))
        announce(table_id, event, **data)

    def received(table_id, user_id, message):
        log.append(("received", user_id, message))
        table_action(table_id, user_id, message)
    monkeypatch.setattr(server, "announce", announced)
    monkeypatch.setattr(server, "table_action", received)
    return log


def hosting_three_friends(quorvan, app_server, friends, clock, monkeypatch, turn_time):
    """The server's log, then a new user signed in and hosting three scripted friends, the round
    dealt at once with `turn_time` per decision: (log, user, table id, the user's access token)."""
    log = server_log(app_server, monkeypatch)
    settings = app_server.round_settings
    settings.seed, settings.turn_timeout, settings.deal_pause, settings.call_window = 3, turn_time, 0.0, 0.0
    me = sign_in_as_new_user(quorvan, app_server, clock)
    table_id = host_a_table_of_friends(quorvan, clock, friends())
    return log, me, table_id, quorvan.token_manager.access_token


def test_a_round_across_two_outages_ends_with_its_result(quorvan, application, friends, app_server, clock, caplog,
                                                         monkeypatch, short_pauses):
    log, me, table_id, token = hosting_three_friends(quorvan, app_server, friends, clock, monkeypatch, TURN_TIME)
    user = User(quorvan, clock)
    user.shot = "none wanted"
    outages = Outages(quorvan, app_server, user, me, table_id, at=[1, 4])
    quorvan.GameScreen.game_app.root.start_button.dispatch("on_release")
    until(clock, lambda: app_server.rounds.get(table_id) is not None, seconds=10)
    round_ = app_server.rounds[table_id]
    until(clock, lambda: not round_.thread.is_alive(), seconds=180, act=outages.act)

    ends = [data["reason"] for kind, event, data in log if kind == "announced" and event == "round.ended"]
    played_for_the_seat = [data for kind, event, data in log
                           if kind == "announced" and event == "card.played" and data["player"] == quorvan.my_seat_no]
    sent = [message for kind, user_id, message in log
            if kind == "received" and user_id == me.user_id and message["type"] == "play_cards"]
    assert ends == ["finished"]
    until(clock, lambda: progress_updates(app_server, token), seconds=30)
    assert not outages.plan and outages.pressed["during"] is False and outages.pressed["after"] is False
    assert len(sent) < len(played_for_the_seat)  # the server played for the user while cut off
    assert quorvan.player_records["total_winning_rounds"] + quorvan.player_records["total_losing_rounds"] == 1
    assert not [r.getMessage() for r in caplog.records if "not sent" in r.getMessage()]


def refuse_the_access_token(server, quorvan, me, table):
    """As a server that revoked the token, or whose clock runs ahead of the device's: the token is
    refused, and the sockets that carried it are cut."""
    server.tokens.revoke(quorvan.token_manager.access_token)
    peers = [server.presence[me.user_id][1], server.table_peer(table.table_id, me.user_id)]
    for peer in peers:
        peer.drop()
    return peers


def test_a_refused_access_token_is_renewed_and_the_table_goes_on(quorvan, application, at_a_friends_table,
                                                                  app_server, clock):
    me, _, table = at_a_friends_table
    refused = quorvan.token_manager.access_token
    old_presence, old_table = refuse_the_access_token(app_server, quorvan, me, table)
    until(clock, lambda: app_server.table_peer(table.table_id, me.user_id) not in (None, old_table)
          and app_server.presence.get(me.user_id, (None, old_presence))[1] is not old_presence, seconds=10)
    renewed = quorvan.token_manager.access_token
    assert renewed and renewed != refused and app_server.tokens.user_of(renewed, "access") == me.user_id
    for peer in (app_server.table_peer(table.table_id, me.user_id), app_server.presence[me.user_id][1]):
        assert peer.request.headers["authorization"] != "Bearer " + refused
    assert quorvan.IS_LOGGED_IN is True and quorvan.GameScreen.game_app is application.multi_player_screen


def test_a_refused_access_token_that_cannot_be_renewed_signs_out(quorvan, at_a_friends_table, app_server, clock):
    me, _, table = at_a_friends_table
    app_server.tokens.revoke(quorvan.token_manager.refresh_token)
    refuse_the_access_token(app_server, quorvan, me, table)
    until(clock, lambda: not quorvan.IS_LOGGED_IN, seconds=10)
    until(clock, lambda: quorvan.GameScreen.game_app.root.message_label.text == "Logged out.", seconds=5)
    assert quorvan.table_ws is None and quorvan.GameScreen.human_player is None
    assert quorvan.GameScreen.game_app.name == "single_player"
    assert quorvan.ws_mgr._session_id is None and not quorvan.token_manager.refresh_token
