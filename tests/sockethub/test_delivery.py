"""What the handlers see: one call per message, in order, on the manager's own thread; the
table's sends in order; a handler that raises or takes its time; stopping from a handler."""
import logging
import threading
import time

import pytest


def connected(recorder):
    return recorder.wait(lambda: "connected" in recorder.statuses())


def test_events_arrive_in_order_off_the_main_thread(game_server, account, presence_manager, recorder):
    manager = presence_manager()
    manager.start()
    assert connected(recorder)
    peer = game_server.presence[account.user_id][1]
    for n in range(50):
        peer.notify("card.dealt", hand=[["7", "♠"]] * n, n=n)
    assert recorder.wait(lambda: len(recorder.events()) == 50)
    assert [data["n"] for _, data in recorder.events()] == list(range(50))
    assert recorder.events()[3] == ("notify", {"event": "card.dealt", "hand": [["7", "♠"]] * 3, "n": 3})
    threads = {thread for name, _, thread in recorder.calls if name == "event"}
    assert len(threads) == 1 and threading.main_thread() not in threads
    assert all(thread.daemon for thread in threads)


def test_a_message_without_a_type_or_not_json_is_dropped(game_server, account, presence_manager, recorder, caplog):
    manager = presence_manager()
    manager.start()
    assert connected(recorder)
    peer = game_server.presence[account.user_id][1]
    peer.send_raw("not json")
    peer.send_raw('["a", "list"]')
    peer.send_raw('{"data": {}}')
    peer.send("table_state")  # no payload: data is an empty record
    assert recorder.wait(lambda: recorder.events() == [("table_state", {})])
    assert [r.getMessage() for r in caplog.records if r.levelno == logging.WARNING] == [
        "Presence socket message is not JSON; ignored.", "Presence socket message has no type; ignored.",
        "Presence socket message has no type; ignored."]


def test_table_sends_reach_the_server_in_order(game_server, table, table_manager, recorder, account):
    manager = table_manager()
    manager.start()
    manager.start_game()  # before the connection opened: it waits for it
    assert connected(recorder)
    manager.call_card("♣", 0)
    manager.anti_call("BJ")
    manager.anti_call(None)
    manager.put_down_bottom(True, [("7", "♥"), ("10", "♠")], {"♠": 0, "♥": 1})
    manager.play_cards([("A", "♦"), ("A", "♦")])
    manager.stop_game()
    assert recorder.wait(lambda: len(game_server.table_peer(table.table_id, account.user_id).received) == 7)
    assert game_server.table_peer(table.table_id, account.user_id).received == [
        {"type": "start_game", "data": {}},
        {"type": "call_card", "data": {"suit": "♣", "seat_no": 0}},
        {"type": "anti_call", "data": {"suit": "BJ"}},
        {"type": "anti_call", "data": {"suit": None}},
        {"type": "put_down_bottom", "data": {"is_baguo": True, "bottom_cards": [["7", "♥"], ["10", "♠"]],
                                             "calling_card_counts": {"♠": 0, "♥": 1}}},
        {"type": "play_cards", "data": {"cards": [["A", "♦"], ["A", "♦"]]}},
        {"type": "stop_game", "data": {}},
    ]


@pytest.mark.parametrize("state", ["never started", "ended for good"])
def test_a_send_without_a_connection_is_dropped_with_a_warning(state, game_server, account, table, table_manager,
                                                               recorder, caplog):
    manager = table_manager()
    if state == "ended for good":
        manager.start()
        assert connected(recorder)
        peer = game_server.table_peer(table.table_id, account.user_id)
        peer.close(1000, "table_dissolved")
        assert recorder.wait(lambda: recorder.statuses() == ["connected", "closed"])
    caplog.clear()
    manager.play_cards([("A", "♦")])
    assert [r.getMessage() for r in caplog.records] == ["Table socket is not open; play_cards not sent."]


# A table action made while the socket is cut was meant for a moment of the round that the next
# connection does not continue: it is dropped with the warning, never sent after the reconnect.
def test_a_send_while_reconnecting_is_dropped_not_replayed(game_server, account, table, table_manager, recorder,
                                                           quick_reconnects, caplog):
    manager = table_manager()
    manager.start()
    assert connected(recorder)
    game_server.go_away()
    assert recorder.wait(lambda: "reconnecting" in recorder.statuses())
    caplog.clear()
    manager.play_cards([("A", "♦")])
    assert recorder.wait(lambda: "Table socket is not open; play_cards not sent." in caplog.messages)
    game_server.come_back()
    assert recorder.wait(lambda: recorder.statuses()[-1] == "connected" and recorder.statuses().count("connected") == 2)
    manager.play_cards([("K", "♦")])
    peer = game_server.table_peer(table.table_id, account.user_id)
    assert recorder.wait(lambda: peer.received)
    assert not recorder.wait(lambda: len(peer.received) > 1, timeout=0.3)
    assert peer.received == [{"type": "play_cards", "data": {"cards": [["K", "♦"]]}}]


def test_a_raising_handler_is_logged_with_its_trace_and_delivery_goes_on(game_server, account, presence_manager,
                                                                          recorder, caplog):
    def on_event(ev):
        recorder.callback("event")(ev)
        if ev.data["n"] == 0:
            raise KeyError("missing field")

    manager = presence_manager(on_event=on_event)
    manager.start()
    assert connected(recorder)
    peer = game_server.presence[account.user_id][1]
    for n in range(3):
        peer.notify("x", n=n)
    assert recorder.wait(lambda: len(recorder.events()) == 3)
    (failure,) = [r for r in caplog.records if r.levelno == logging.ERROR]
    assert failure.getMessage() == "Presence socket event handler failed: 'missing field'"
    assert failure.exc_info[0] is KeyError and "on_event" in "".join(__import__("traceback").format_tb(failure.exc_info[2]))


# The game's handlers are C++ functions, and what they raise carries no Python traceback,
# just as with this handler: it reads data["event"], which a frame without a record lacks.
@pytest.mark.parametrize("kind", ["presence", "table"])
def test_what_the_server_sends_before_it_answers_the_upgrade_comes_after_the_answer(
        kind, game_server, account, table, presence_manager, table_manager, recorder, monkeypatch):
    """The server takes a socket before it answers the upgrade; what another of its threads
    sends to it meanwhile reaches the client once the socket is open, in order."""
    from support.gameserver.sockets import WsPeer
    answer = WsPeer.accept

    def answer_after_sends(peer):
        peer.notify("table.chat_message", sender_name="Bo", message="first")
        peer.notify("table.chat_message", sender_name="Bo", message="second")
        answer(peer)
    monkeypatch.setattr(WsPeer, "accept", answer_after_sends)
    manager = (presence_manager if kind == "presence" else table_manager)()
    manager.start()
    assert recorder.wait(lambda: len([data for _, data in recorder.events() if "message" in data]) == 2)
    assert [data["message"] for _, data in recorder.events() if "message" in data] == ["first", "second"]
    assert recorder.statuses() == ["connected"]


RAISING_IN_C = "{0.data[event]}".format
TOO_DEEP = "[" * 100_000 + "]" * 100_000


@pytest.mark.parametrize("kind", ["presence", "table"])
def test_frames_a_handler_fails_on_or_json_cannot_read_are_logged_and_the_next_one_arrives(
        kind, game_server, account, table, presence_manager, table_manager, recorder, caplog):
    manager = (presence_manager if kind == "presence" else table_manager)(on_event=RAISING_IN_C)
    manager.start()
    assert connected(recorder)
    peer = (game_server.presence[account.user_id][1] if kind == "presence"
            else game_server.table_peer(table.table_id, account.user_id))
    peer.send_raw('{"type": "notify", "data": 5}')
    peer.send_raw(TOO_DEEP)
    peer.send_raw('{"type": "notify", "data": ["card.called"]}')
    label = kind.capitalize()

    def failures():
        return [r for r in caplog.records if r.levelno == logging.ERROR and "failed: list indices" in r.getMessage()]
    assert recorder.wait(lambda: failures())
    errors = [r for r in caplog.records if r.levelno == logging.ERROR and "'int' object" in r.getMessage()]
    assert [r.getMessage() for r in errors + failures()] == [
        f"{label} socket event handler failed: 'int' object is not subscriptable",
        f"{label} socket event handler failed: list indices must be integers or slices, not str"]
    assert all(r.exc_info[0] is TypeError and r.exc_info[2] is None for r in errors + failures())
    assert f"{label} socket message is not JSON; ignored." in [r.getMessage() for r in caplog.records]
    manager.on_event = recorder.callback("event")
    peer.notify("table.chat_message", sender_name="Bo", message="still here")
    assert recorder.wait(lambda: recorder.events()[-1:] == [
        ("notify", {"event": "table.chat_message", "sender_name": "Bo", "message": "still here"})])


@pytest.mark.parametrize("kind", ["presence", "table"])
def test_lone_surrogates_in_a_frame_reach_the_handler_replaced_and_the_next_frame_arrives(
        kind, game_server, account, table, presence_manager, table_manager, recorder):
    manager = (presence_manager if kind == "presence" else table_manager)()
    manager.start()
    assert connected(recorder)
    peer = (game_server.presence[account.user_id][1] if kind == "presence"
            else game_server.table_peer(table.table_id, account.user_id))
    # As a server writes them: JSON escapes; the escaped pair is one character.
    peer.send_raw(r'{"type": "notify\ud800", "data": {"event": "table.chat_message", "sender_name": "\udfffBo",'
                  r' "message": "a\ud800b \ud83d\ude00", "\udc80": ["\ud800"]}}')
    peer.notify("table.chat_message", sender_name="Bo", message="still here")
    assert recorder.wait(lambda: recorder.events()[-1:] == [
        ("notify", {"event": "table.chat_message", "sender_name": "Bo", "message": "still here"})])
    # The table's state, which the server sends on connecting, may come before or after them.
    delivered = [event for event in recorder.events() if event[0] != "table_state"]
    assert ascii(delivered[-2:]) == ascii([
        ("notify\ufffd", {"event": "table.chat_message", "sender_name": "\ufffdBo", "message": "a\ufffdb \U0001f600",
                          "\ufffd": ["\ufffd"]}),
        ("notify", {"event": "table.chat_message", "sender_name": "Bo", "message": "still here"})])


def test_a_slow_handler_holds_back_later_messages_but_not_the_pings(game_server, account, presence_manager,
                                                                    recorder):
    def on_event(ev):
        recorder.callback("event")(ev)
        if ev.data["n"] == 0:
            time.sleep(2)

    manager = presence_manager(ping_interval=0.3, on_event=on_event)
    manager.start()
    assert connected(recorder)
    peer = game_server.presence[account.user_id][1]
    for n in range(3):
        peer.notify("x", n=n)
    assert recorder.wait(lambda: len(recorder.events()) == 1)
    time.sleep(1.0)
    assert len(recorder.events()) == 1 and peer.pings >= 2
    assert recorder.wait(lambda: [d["n"] for _, d in recorder.events()] == [0, 1, 2])
    assert recorder.statuses() == ["connected"] and len(game_server.presence_history) == 1


@pytest.mark.parametrize("kind", ["presence", "table"])
def test_stopping_from_inside_a_handler_returns_at_once(kind, game_server, account, table, presence_manager,
                                                        table_manager, recorder):
    timings = []

    def on_event(ev):
        if ev.type != "notify":
            return  # the table's seats, announced on joining
        recorder.callback("event")(ev)
        started = time.monotonic()
        (manager.stop if kind == "presence" else manager.disconnect)()
        timings.append(time.monotonic() - started)

    manager = presence_manager(on_event=on_event) if kind == "presence" else table_manager(on_event=on_event)
    manager.start()
    assert connected(recorder)
    peer = (game_server.presence[account.user_id][1] if kind == "presence"
            else game_server.table_peer(table.table_id, account.user_id))
    peer.notify("first")
    peer.notify("second")
    assert peer.closed.wait(5)
    assert timings and timings[0] < 0.05
    assert [data["event"] for _, data in recorder.events()] == ["first"]
    assert peer.close_code == 1000


def test_start_after_stop_opens_the_socket_again(game_server, account, presence_manager, recorder):
    manager = presence_manager()
    manager.start()
    manager.start()  # already running: nothing more
    assert connected(recorder)
    manager.stop()
    assert game_server.presence_history[0].closed.wait(5)
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected", "connected"])
    assert len(game_server.presence_history) == 2


def test_a_handler_knows_which_manager_delivers_it(sockethub, game_server, account, table, table_manager,
                                                   presence_manager, recorder):
    """Handlers shared by several managers tell a replaced socket's messages and statuses from the
    current one's: `delivering()` names the manager on its delivery thread, and none elsewhere."""
    from support.gameserver.world import Table
    with game_server.world.lock:
        game_server.world.tables["t91"] = Table("t91", account.user_id, seats={account.user_id: 0})
    seen = []

    def handler(ev):
        if ev.data.get("event") == "table.chat_message":
            seen.append((ev.data["message"], sockethub.delivering()))
    presence = presence_manager(on_event=handler)
    tables = {table_id: table_manager(on_event=handler, table_id=table_id) for table_id in ("t90", "t91")}
    for manager in [presence, *tables.values()]:
        manager.start()
    assert recorder.wait(lambda: recorder.statuses().count("connected") == 3)
    game_server.presence[account.user_id][1].notify("table.chat_message", message="presence")
    for table_id in tables:
        game_server.table_peer(table_id, account.user_id).notify("table.chat_message", message=table_id)
    assert recorder.wait(lambda: len(seen) == 3)
    assert dict(seen) == {"presence": presence, **tables}
    assert sockethub.delivering() is None
