"""Rounds back to back at a friend's table while one of the application's two sockets runs
seconds behind the other, as two connections over a mobile network do: the network path of
tests/support/lagged_sockets.py hands on what the stand-in sends on that socket late, the other
socket and the calls on time. The friend, a scripted player, hosts and starts each round half a
second after the last one ended; the application, its own waits at half their length, plays its
seat through the table's buttons. Every turn of the seat is the user's own, no round ends with
an invalid play, and every result counts once, in the application and at the server."""
import time
import types

import pytest

from support.gameserver.players import ScriptedPlayer
from support.lagged_sockets import LaggedSockets
from support.table_player import User

from .conftest import point_module_at, seat_at_a_friends_table, sign_in_as_new_user, until
from .test_outages import server_log

GAP = 0.5  # the host starts the next round this long (real time) after the last one ended
PACE = 0.5  # the application's own waits at this share of their length, the lags scaled alike
TURN_TIME = 10.0  # the server plays for a user who does not answer within it


@pytest.fixture
def path(application, app_server, quorvan, monkeypatch):
    """The application's network path to the stand-in, through which its sockets may lag."""
    lagged = LaggedSockets(app_server)
    point_module_at(types.SimpleNamespace(url=lagged.url, api_url=lagged.url + "/api"), quorvan, monkeypatch)
    yield lagged
    point_module_at(app_server, quorvan, monkeypatch)  # the sign-out at the end goes to the server itself
    lagged.close()


def play_rounds(quorvan, app_server, clock, path, rounds, turn_time, lags, every_turn_answered=True):
    """The user at a scripted friend's table, `lags` (socket kind to seconds) on the user's path,
    `rounds` rounds played: (the user's account, the table, the user). With
    `every_turn_answered`, a turn the server plays for the user fails at once."""
    settings = app_server.round_settings
    settings.seed, settings.turn_timeout, settings.deal_pause, settings.call_window = 5, turn_time, 0.0, 0.0
    me = sign_in_as_new_user(quorvan, app_server, clock)
    host, table = seat_at_a_friends_table(quorvan, app_server, clock, me)
    friend = ScriptedPlayer(app_server, host, table_id=table.table_id, seat=0)
    friend.start()
    user = User(quorvan, clock)
    pace = quorvan._round_control.pace()
    try:
        until(clock, lambda: app_server.table_peer(table.table_id, host.user_id) is not None)
        until(clock, lambda: any(seat["user_id"] == me.user_id for seat in quorvan.table_seats.values()))
        path.lag.update(lags)
        quorvan._round_control.set_pace(PACE)
        for number in range(rounds):
            friend.table.start_game()
            until(clock, lambda: getattr(app_server.rounds.get(table.table_id), "number", -1) == number, seconds=10,
                  act=user.act)
            round_ = app_server.rounds[table.table_id]
            until(clock, lambda: not round_.thread.is_alive() or
                  (every_turn_answered and not all(turns_of(app_server, table, me))), seconds=240, act=user.act)
            turns = turns_of(app_server, table, me)
            assert all(turns) or not every_turn_answered, \
                f"round {number + 1}: the server played {turns.count(False)} of the user's turns"
            gap_end = time.monotonic() + GAP
            until(clock, lambda: time.monotonic() >= gap_end, act=user.act)
        until(clock, lambda: progress_count(app_server, me) >= rounds, seconds=120, act=user.act)
        run_acting(clock, 3.0, user)  # a second count of a result would come in here
    finally:
        quorvan._round_control.set_pace(pace)
        friend.stop()
    return me, table, user


def progress_count(server, account):
    """The records uploads the server took from `account`."""
    return sum(1 for r in server.requests_to("/profile/progress/") if r.method == "PATCH" and
               server.tokens.user_named(r.headers.get("authorization", "")[len("Bearer "):]) == account.user_id)


def run_acting(clock, seconds, user):
    end = clock.now + seconds
    until(clock, lambda: clock.now >= end, act=user.act)


def turns_of(app_server, table, account):
    """For each turn of the account's seat so far: whether the account answered it."""
    seat = table.seats[account.user_id]
    return [answered for table_id, _, at, _, answered in app_server.turns if table_id == table.table_id and at == seat]


def round_ends(log):
    return [data.get("reason") for kind, event, data in log if kind == "announced" and event == "round.ended"]


RECORDS = ("current_level", "current_exp", "total_winning_rounds", "total_losing_rounds")


def assert_every_result_counted_once(quorvan, app_server, me, rounds):
    """The application counted each round once, and holds the records the server holds."""
    assert progress_count(app_server, me) == rounds
    assert me.progress["total_winning_rounds"] + me.progress["total_losing_rounds"] == rounds
    assert {key: quorvan.player_records[key] for key in RECORDS} == {key: me.progress[key] for key in RECORDS}


@pytest.mark.parametrize("lags", [{"gametable": 1.0}], ids=["the table socket 1 s late"])
def test_every_turn_is_the_users_and_every_result_counts_once(quorvan, path, app_server, clock, monkeypatch, lags):
    log = server_log(app_server, monkeypatch)
    me, table, user = play_rounds(quorvan, app_server, clock, path, rounds=2, turn_time=TURN_TIME, lags=lags)
    assert round_ends(log) == ["finished", "finished"]
    assert len(turns_of(app_server, table, me)) > 20
    assert_every_result_counted_once(quorvan, app_server, me, 2)


def test_a_table_socket_a_round_behind_ends_no_round_with_an_invalid_play_and_loses_no_result(
        quorvan, path, app_server, clock, monkeypatch):
    """Turns of a quarter of a second, so that a round is over well within the table socket's
    20 s: the user's next round begins on the presence socket while the table still shows the
    last one (or none). The turns that time runs out for go to the server; the user's turns of a round the
    presence socket went past never open, and each result counts for its own round."""
    log = server_log(app_server, monkeypatch)
    me, table, user = play_rounds(quorvan, app_server, clock, path, rounds=2, turn_time=0.25,
                                  lags={"gametable": 20.0}, every_turn_answered=False)
    assert round_ends(log) == ["finished", "finished"]
    assert_every_result_counted_once(quorvan, app_server, me, 2)
