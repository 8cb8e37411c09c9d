"""Leaving a table in the middle of a round. The server plays a guest's seat on and still sends
it the seat's private round events; they, and the turns they would start, are ignored, so the
single-player table looks as it did before the table, as after a host's leave."""
import logging
import threading
import types
import uuid

import pytest

from support.gameserver.players import ScriptedPlayer
from support.gameserver.world import Table
from support.threads import finish_round_resets

from .conftest import handlers_at_a_fast_pace, run, run_clock, show_deal, until, until_real
from .test_presence_events import C, H, S, cards, notify

# A server deals its cards over time, so the table socket's "deal.started" is taken well before
# the seat's "deal.finished" on the other socket; a burst of the whole deal would let the two
# sockets race, and the private event be dropped as one of a deal the table did not show.
DEAL_PAUSE = 0.01


def looks(root):
    """What a table shows, widget by widget, but for what a return from any table resets: the
    message line and the bottom area."""
    reset = (root.message_label, root.bottom_card_box)
    return [(type(w).__name__, getattr(w, "text", None), getattr(w, "source", None), getattr(w, "disabled", None),
             w.opacity, len(w.children)) for w in root.walk(restrict=True) if w not in reset and w.parent not in reset]


def signed_in(quorvan, server, clock):
    email = f"{uuid.uuid4().hex[:8]}@example.com"
    me = server.add_account(email, "secret77", nickname="Mei")
    quorvan.on_login_success(quorvan.api_client.login(email, "secret77").json())
    until(clock, lambda: me.user_id in server.presence)
    run(clock, 1.0)  # the table settles after the sign-in
    return me


def as_guest(quorvan, server, clock, me):
    """A friend's table with the user at seat 1; the friend starts the round."""
    host = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname="Host")
    with server.world.lock:
        table = Table(f"t{server.world.next_id()}", host.user_id, seats={host.user_id: 0})
        server.world.tables[table.table_id] = table
    friend = ScriptedPlayer(server, host, table_id=table.table_id, seat=0)
    friend.start()
    quorvan.on_enter_table(table_id=table.table_id, is_host=False)
    until(clock, lambda: all(server.table_peer(table.table_id, a.user_id) for a in (me, host)))
    friend.table.start_game()
    return table.table_id, friend


def as_host(quorvan, server, clock, me):
    """The user's own table with a friend who joins on the invitation; the user starts the round."""
    account = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname="Friend")
    friend = ScriptedPlayer(server, account, join_on_invite=True)
    friend.start()
    until(clock, lambda: account.user_id in server.presence)
    quorvan.GameScreen.game_app.root.create_table_callback(together_list={str(account.user_id): "Friend"})
    until(clock, lambda: quorvan.table_ws is not None)
    table_id = quorvan.table_ws.table_id
    until(clock, lambda: all(server.table_peer(table_id, a.user_id) for a in (me, account)))
    quorvan.GameScreen.game_app.root.start_button.dispatch("on_release")
    return table_id, friend


@pytest.mark.parametrize("seat", [as_guest, as_host], ids=["guest", "host"])
def test_leaving_at_the_users_turn_leaves_the_single_player_table_as_it_was(quorvan, application, app_server,
                                                                            clock, caplog, seat):
    settings = app_server.round_settings
    settings.seed, settings.turn_timeout, settings.deal_pause, settings.call_window = 3, 0.5, DEAL_PAUSE, 0.0
    me = signed_in(quorvan, app_server, clock)
    single = quorvan.GameScreen.game_app.root
    before, records = looks(single), dict(quorvan.player_records)
    table_id, friend = seat(quorvan, app_server, clock, me)
    try:
        table = quorvan.GameScreen.game_app.root
        until(clock, lambda: not table.play_button.disabled, seconds=30)
        assert table.message_label.text == "If taking more than one minute, server will play for you."
        table.leave_button.dispatch("on_release")
        settings.turn_timeout = 0.1  # nobody answers for the seat left: the server plays its turns soon
        finish_round_resets(quorvan, clock.step)  # the return goes on after its round reset
        assert quorvan.table_ws is None and quorvan.GameScreen.game_app.root is single
        sent_before = len(app_server.requests_to("/profile/progress/"))
        round_ = app_server.rounds[table_id]
        until(clock, lambda: not round_.thread.is_alive(), seconds=60)
        run(clock, 2.0)  # what the last events would have posted
        if seat is as_guest:
            assert round_.hands[1] == []  # the server played the seat to the end
        else:
            assert round_.stopped.is_set()  # the host's leave ends the table
        assert single.message_label.text == "Returned to single player mode."
        assert looks(single) == before and single.play_button.disabled is True
        assert dict(quorvan.player_records) == records  # a result of the table left counts nothing
        assert len(app_server.requests_to("/profile/progress/")) == sent_before
        assert [r.getMessage() for r in caplog.records if r.levelno >= logging.WARNING] == []
    finally:
        friend.stop()


def test_the_old_tables_round_does_not_play_on_at_the_users_new_table(quorvan, application, app_server, clock,
                                                                      caplog):
    """The guest leaves mid-round and hosts a table of its own: the server plays the old seat on
    and sends it the seat's private events, which belong to the table left."""
    settings = app_server.round_settings
    settings.seed, settings.turn_timeout, settings.deal_pause, settings.call_window = 3, 0.5, DEAL_PAUSE, 0.0
    me = signed_in(quorvan, app_server, clock)
    old_table, friend = as_guest(quorvan, app_server, clock, me)
    try:
        table = quorvan.GameScreen.game_app.root
        until(clock, lambda: not table.play_button.disabled, seconds=30)
        table.leave_button.dispatch("on_release")
        settings.turn_timeout = 0.1  # nobody answers for the seat left: the server plays its turns soon
        records, uploads = dict(quorvan.player_records), len(app_server.requests_to("/profile/progress/"))
        quorvan.GameScreen.game_app.root.create_table_callback(together_list={"987654": "Nobody"})
        until(clock, lambda: quorvan.table_ws is not None)
        new_table = quorvan.table_ws.table_id
        until(clock, lambda: app_server.table_peer(new_table, me.user_id) is not None)
        round_ = app_server.rounds[old_table]
        until(clock, lambda: not round_.thread.is_alive(), seconds=60)
        run(clock, 2.0)
        shown = quorvan.GameScreen.game_app.root
        assert quorvan.GameScreen.human_player.hand == [] and quorvan.saved_hands is None
        assert quorvan.GameScreen.trick_in_progress == [] and shown.play_button.disabled is True
        assert shown.message_label.text == "Waiting for friends to join ..."
        assert [label.text for label in shown.player_name_label[1:]] == ["Player_1", "Player_2", "Player_3"]
        assert dict(quorvan.player_records) == records
        assert len(app_server.requests_to("/profile/progress/")) == uploads
        assert [r.getMessage() for r in caplog.records if r.levelno >= logging.ERROR] == []
    finally:
        friend.stop()


@pytest.fixture
def left(quorvan, seat_user, monkeypatch, clock):
    """The user seated as a guest at seat 1, the table in the deal of round 1, with the turns for
    real; left.leave() leaves."""
    seated = seat_user(1, False, "on_round_results", "open_anticall_popup", "hideshow_assign_button")
    with handlers_at_a_fast_pace(quorvan):
        show_deal(quorvan, seated, clock)
    monkeypatch.setattr(quorvan, "api_client", types.SimpleNamespace(leave_game_table=lambda table_id: {"ok": True}))

    def leave():
        quorvan.on_leave_table(None)
        finish_round_resets(quorvan, clock.step)  # the return goes on after its round reset
        seated.single = quorvan.GameScreen.game_app.root
    seated.leave = leave
    return seated


HAND = cards(("7", S), ("K", H), ("2", C))
SEAT_EVENTS = {
    "card.dealt": {"hand": HAND, "calling_card_counts": {S: 1}},
    "deal.finished": {"hand": HAND},
    "card.bottom": {"hand": HAND, "is_baguo": False, "calling_card_counts": {S: 1}},
    "bottom.timeout": {"hand": HAND},
    "anti_call.calling": {"anti_suits": [S]},
    "anti_call.called": {"hand": HAND, "calling_card_counts": {S: 1}, "anti_called_trump": S, "anti_suits": [S]},
    "card.play": {"saved_hands": [HAND, HAND, HAND, HAND], "trick": []},
    "round.result": {"is_winner": True, "is_1v3": False, "total_attack_score": 40, "num_user": 2},
}


class TestAfterLeaving:
    @pytest.mark.parametrize("event", SEAT_EVENTS)
    def test_the_seats_events_change_nothing(self, quorvan, left, clock, event):
        left.leave()
        run_clock(clock, 0.5)  # the return settles
        shown = looks(left.single), left.single.message_label.text
        left.calls.calls.clear()
        left.sounds.events.clear()  # the leave's own stop of the deal's sound
        quorvan.on_ws_event(notify(event, **SEAT_EVENTS[event]))
        run_clock(clock, 8.0)  # past the skip popup of an offer
        assert (looks(left.single), left.single.message_label.text) == shown
        assert left.calls.calls == [] and left.sounds.events == []
        assert quorvan.saved_hands is None and quorvan.GameScreen.trump_suit is None

    @pytest.mark.parametrize("event", ["card.play", "card.bottom"])
    def test_a_turn_posted_just_before_leaving_never_starts(self, quorvan, left, clock, caplog, event):
        quorvan.on_ws_event(notify(event, **SEAT_EVENTS[event]))
        left.leave()
        run_clock(clock, 1.0)
        assert left.single.message_label.text == "Returned to single player mode."
        assert left.single.play_button.disabled is True and left.socket.sent == [("disconnect", ())]
        assert [r.getMessage() for r in caplog.records if r.levelno >= logging.WARNING] == []

    @pytest.mark.parametrize("event", ["bottom.timeout", "card.play"])
    def test_events_while_the_server_hears_of_the_leave_change_nothing(self, quorvan, left, clock, monkeypatch,
                                                                      event):
        def leave_game_table(table_id):  # the call waits for the server; the presence socket goes on
            quorvan.on_ws_event(notify(event, **SEAT_EVENTS[event]))
            return {"ok": True}
        monkeypatch.setattr(quorvan.api_client, "leave_game_table", leave_game_table)
        left.leave()
        run_clock(clock, 1.0)
        assert [name for name in left.calls.names() if name in ("hideshow_assign_button", "update_hand_display")] \
            == ["update_hand_display"]  # the return's own redraw
        assert left.single.message_label.text == "Returned to single player mode."
        assert quorvan.saved_hands is None

    def test_a_counter_call_shown_while_the_user_leaves_goes_no_further(self, quorvan, left, clock):
        raised = []

        def deliver():
            try:
                quorvan.on_ws_event(notify("anti_call.called", **SEAT_EVENTS["anti_call.called"]))
            except Exception as error:  # the presence manager would log it
                raised.append(error)
        thread = threading.Thread(target=deliver)
        thread.start()
        until_real(lambda: left.calls.of("update_trick_display"))  # shown: the handler pauses now
        left.leave()
        thread.join(5)
        left.calls.calls.clear()
        run_clock(clock, 1.0)
        played = [slot for slot, what in left.sounds.events if what == "play"]
        assert raised == [] and played == [] and "animate_pickup_bottom" not in left.calls.names()
