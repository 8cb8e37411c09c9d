"""When the managers open the socket again, how soon, and when they never do."""
import time

import pytest


def test_a_dropped_connection_is_opened_again(game_server, account, presence_manager, recorder):
    manager = presence_manager(ping_interval=0.3)
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected"])
    game_server.presence[account.user_id][1].drop()
    assert recorder.wait(lambda: recorder.statuses() == ["connected", "reconnecting", "connected"])
    game_server.notify(account.user_id, "table.invite", table_id="t1")
    assert recorder.wait(lambda: recorder.events() == [("notify", {"event": "table.invite", "table_id": "t1"})])


def test_unanswered_pings_count_as_a_lost_connection(game_server, account, presence_manager, recorder, caplog):
    manager = presence_manager(ping_interval=0.3)
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected"])
    silent = game_server.presence[account.user_id][1]
    silent.answer_pings = False
    assert recorder.wait(lambda: recorder.statuses() == ["connected", "reconnecting", "connected"])
    assert silent.pings >= 1
    assert any("no answer to a ping" in r.getMessage() for r in caplog.records)


def test_a_kick_is_reported_and_never_reconnected(game_server, account, presence_manager, recorder):
    older = presence_manager(ping_interval=0.2)
    older.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected"])
    newer = presence_manager(ping_interval=0.2, device_id="device-2")
    newer.start()
    assert recorder.wait(lambda: recorder.of("kicked") == [("signed_in_elsewhere", 4001)])
    assert not recorder.wait(lambda: len(game_server.presence_history) > 2, timeout=0.8)
    assert sorted(recorder.statuses()) == ["connected", "connected", "kicked"]
    assert game_server.presence[account.user_id][1] is game_server.presence_history[1]


def test_the_same_session_coming_back_is_no_kick(game_server, account, presence_manager, recorder):
    first = presence_manager(ping_interval=0.2)
    first.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected"])
    second = presence_manager(ping_interval=0.2, session=False)
    second._session_id = first._session_id
    second.start()
    assert recorder.wait(lambda: recorder.statuses().count("connected") >= 2)
    assert recorder.of("kicked") == []


# 4001 ends a table socket too, but only the presence socket reads it as the kick.
@pytest.mark.parametrize("code, reconnects", [(1000, False), (4001, False), (1001, True), (1011, True)])
def test_a_server_close_ends_for_good_only_when_normal(code, reconnects, game_server, account, table, table_manager,
                                                       recorder):
    manager = table_manager(ping_interval=0.2)
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected"])
    game_server.table_peer(table.table_id, account.user_id).close(code, "table_dissolved")
    expected = ["connected", "reconnecting", "connected"] if reconnects else ["connected", "closed"]
    assert recorder.wait(lambda: recorder.statuses() == expected)
    assert not recorder.wait(lambda: len(recorder.statuses()) > len(expected), timeout=0.6)


def test_nothing_listening_is_tried_until_stopped(sockethub, api_client, recorder, managers):
    from support.http_standin import unused_port
    manager = sockethub.GameTableWebSocketManager(api_client=api_client, table_id=5, ws_path_tpl="/ws/gametable/5/",
                                                  ping_interval=0.1, on_status=recorder.callback("status"),
                                                  socket_base=f"ws://127.0.0.1:{unused_port()}")
    managers.append(manager)
    manager.start()
    assert recorder.wait(lambda: recorder.statuses().count("reconnecting") >= 3)
    manager.disconnect()
    count = len(recorder.statuses())
    assert not recorder.wait(lambda: len(recorder.statuses()) > count, timeout=0.4)


# The managers' own ping intervals, as the application gives them: the delay before the next
# attempt is capped well below them, so a socket is back soon after its server.
@pytest.mark.parametrize("kind", ["presence", "table"])
def test_a_socket_is_back_soon_after_its_server(kind, game_server, account, table, presence_manager, table_manager,
                                                recorder, quick_reconnects):
    manager = presence_manager(ping_interval=30) if kind == "presence" else table_manager(ping_interval=70)
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected"])
    game_server.go_away()
    # Five failed attempts: the delays have reached their cap (a back-off doubling from 1 s
    # without a cap this low would take 15 s to get here).
    assert recorder.wait(lambda: recorder.statuses().count("reconnecting") >= 5)
    game_server.come_back()
    back = time.monotonic()
    assert recorder.wait(lambda: recorder.statuses()[-1] == "connected" and len(recorder.statuses()) > 1)
    assert time.monotonic() - back < 1.0


def test_an_unanswered_upgrade_is_given_up_on_apart_from_the_ping_interval(sockethub, game_server, table,
                                                                           table_manager, recorder, quick_reconnects,
                                                                           monkeypatch, caplog):
    monkeypatch.setattr(sockethub, "_handshake_timeout", 0.3, raising=False)
    game_server.http.stall_upgrades.set()
    manager = table_manager(ping_interval=70)
    started = time.monotonic()
    manager.start()
    assert recorder.wait(lambda: "reconnecting" in recorder.statuses(), timeout=2.0)
    assert time.monotonic() - started >= 0.3
    assert any("timeout" in r.getMessage() for r in caplog.records if "Table socket" in r.getMessage())
    game_server.http.stall_upgrades.clear()
    assert recorder.wait(lambda: recorder.statuses()[-1:] == ["connected"])
