"""A table whose socket ends for good (the server lost the table and answers 404, refused the
seat, or closed the socket) takes the user back to the single-player table and says why, on the
UI thread, unless the table told its end itself. While the socket is cut, Leave is free, as the
end of the deal that disabled it may be lost in the gap."""
import time
import types

import pytest

from support.gameserver.players import ScriptedPlayer
from support.threads import finish_round_resets

from .conftest import on_thread, until
from .test_outages import app_server, quick_reconnects  # noqa: F401  (over ws and wss, quick reconnects)
from .test_table_events import notify


# How long the server is away: its reconnects, 0.1 s doubling up to 0.3 s apart, are refused meanwhile.
AWAY = 1.0


@pytest.fixture
def seated(quorvan, seat_user, module_calls, monkeypatch):
    made = seat_user(2, False, "open_warning_popup")
    made.left = []
    monkeypatch.setattr(quorvan, "api_client",
                        types.SimpleNamespace(leave_game_table=lambda table_id: made.left.append(table_id)))
    return made


@pytest.mark.parametrize("status", ["closed", "kicked"])
@pytest.mark.parametrize("language, title, message", [
    ("ENG", "Table Closed", "This table is no longer available.\nYou are back at the single-player table."),
    ("CHN", "牌桌已关闭", "该牌桌已不存在。\n你已回到单人牌桌。"),
])
def test_a_table_socket_ended_for_good_takes_the_user_back_and_says_why(quorvan, seated, tables, clock, monkeypatch,
                                                                        status, language, title, message):
    monkeypatch.setattr(quorvan, "language", language)
    quorvan.on_table_ws_event(notify("deal.started"))
    clock.step(0)
    assert seated.root.leave_button.disabled is True  # during the deal
    on_thread(quorvan.on_table_ws_status, status)
    assert seated.calls.of("open_warning_popup") == []
    finish_round_resets(quorvan, clock.step)  # the return goes on after its round reset
    assert seated.calls.of("open_warning_popup") == [(title, message)]
    assert seated.left == ["t7"] and seated.socket.sent == [("disconnect", ())]
    assert quorvan.table_ws is None and quorvan.GameScreen.human_player is None
    assert quorvan.GameScreen.game_app is tables.single
    assert seated.sounds.sound_deal_cards.state == "stop"


def test_after_the_table_said_it_ended_its_socket_closing_is_no_news(quorvan, seated, tables, clock):
    quorvan.on_table_ws_event({"type": "table_dissolved", "data": {}})
    on_thread(quorvan.on_table_ws_status, "closed")
    finish_round_resets(quorvan, clock.step)
    assert seated.calls.of("open_warning_popup") == [] and seated.left == []
    assert quorvan.GameScreen.game_app is tables.single
    assert tables.single.root.message_label.text == "Table has been dissolved."


def test_a_table_left_meanwhile_is_left_once(quorvan, seated, tables, clock):
    on_thread(quorvan.on_table_ws_status, "closed")
    quorvan.on_leave_table(None)  # the user pressed Leave before the notice's frame
    clock.step(0)
    assert seated.calls.of("open_warning_popup") == [] and seated.left == ["t7"]


def test_while_the_socket_is_cut_leave_is_free(quorvan, seated, clock):
    quorvan.on_table_ws_event(notify("deal.started"))
    clock.step(0)
    assert seated.root.leave_button.disabled is True and seated.sounds.sound_deal_cards.state == "play"
    on_thread(quorvan.on_table_ws_status, "reconnecting")
    clock.step(0)
    assert seated.root.leave_button.disabled is False and seated.sounds.sound_deal_cards.state == "stop"
    assert quorvan.GameScreen.game_app.root is seated.root and seated.calls.of("open_warning_popup") == []


@pytest.mark.parametrize("phase", ["deal", "tricks"])
def test_a_server_that_lost_its_tables_sends_the_user_back_with_a_notice(quorvan, at_a_friends_table, app_server,
                                                                         clock, monkeypatch, phase):
    """The server goes away in the middle of a round, loses its tables and rounds, and is back
    AWAY later: the table socket comes back to a 404 and ends for good."""
    me, host, table = at_a_friends_table
    notices = []
    monkeypatch.setattr(quorvan, "open_warning_popup", lambda title, message, *a, **k: notices.append(message))
    settings = app_server.round_settings
    settings.seed, settings.turn_timeout, settings.call_window = 3, 3.0, 0.0
    settings.deal_pause = 0.1 if phase == "deal" else 0.0
    friend = ScriptedPlayer(app_server, host, table_id=table.table_id, seat=0)
    friend.start()
    try:
        until(clock, lambda: app_server.table_peer(table.table_id, host.user_id) is not None)
        friend.table.start_game()
        until(clock, lambda: table.table_id in app_server.rounds, seconds=10)
        round_ = app_server.rounds[table.table_id]
        root = quorvan.GameScreen.game_app.root
        if phase == "deal":
            until(clock, lambda: len(quorvan.GameScreen.human_player.hand) >= 5, seconds=30)
            assert root.leave_button.disabled is True
        else:
            until(clock, lambda: not root.play_button.disabled, seconds=30)
        app_server.go_away()
        round_.stopped.set()
        with app_server.world.lock:
            app_server.world.tables.clear()
        time.sleep(AWAY)
        app_server.come_back()
        until(clock, lambda: quorvan.table_ws is None, seconds=20)
        until(clock, lambda: notices, seconds=5)
        finish_round_resets(quorvan, clock.step)
        assert notices == ["This table is no longer available.\nYou are back at the single-player table."]
        assert quorvan.GameScreen.game_app.name == "single_player" and quorvan.GameScreen.human_player is None
        assert quorvan.IS_LOGGED_IN is True
    finally:
        friend.stop()
