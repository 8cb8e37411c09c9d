"""The application leaves a friend's table in the middle of a round for another friend's table,
and comes back to the first while that round still runs there without it (the server goes on
telling the seat it held its turns and, at the end, its result). Back at the table, which has
shown no deal since, none of those turns opens and the result counts nothing."""
import uuid

import pytest

from support.gameserver.players import ScriptedPlayer
from support.gameserver.world import Table

from .conftest import run, until


@pytest.fixture(params=["ws", "wss"])
def app_server(request, site_server):
    return site_server if request.param == "ws" else request.getfixturevalue("site_over_tls")


def test_the_round_left_behind_plays_no_turn_on_the_return(quorvan, at_a_friends_table, app_server, clock):
    me, host, table = at_a_friends_table
    settings = app_server.round_settings
    settings.seed, settings.turn_timeout, settings.call_window, settings.deal_pause = 3, 1.0, 0.0, 0.0
    friend = ScriptedPlayer(app_server, host, table_id=table.table_id, seat=0)
    friend.start()
    cleo = app_server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname="Cleo")
    with app_server.world.lock:
        other = Table(f"t{app_server.world.next_id()}", cleo.user_id, seats={cleo.user_id: 0})
        app_server.world.tables[other.table_id] = other
    try:
        until(clock, lambda: app_server.table_peer(table.table_id, host.user_id) is not None)
        friend.table.start_game()
        until(clock, lambda: table.table_id in app_server.rounds, seconds=10)
        round_ = app_server.rounds[table.table_id]
        until(clock, lambda: len(quorvan.GameScreen.human_player.hand) >= 25, seconds=30)
        quorvan.on_enter_table(table_id=other.table_id, is_host=False)
        until(clock, lambda: app_server.table_peer(other.table_id, me.user_id) is not None, seconds=15)
        quorvan.on_enter_table(table_id=table.table_id, is_host=False)
        until(clock, lambda: app_server.table_peer(table.table_id, me.user_id) is not None, seconds=15)
        root = quorvan.GameScreen.game_app.root
        opened = []

        def turn_opened(button, disabled):
            if not disabled:
                human = quorvan.GameScreen.human_player
                opened.append(None if human is None else len(human.hand))

        # Every turn that Play opens is seen, however soon the server plays it for the seat.
        turn_opened(root.play_button, root.play_button.disabled)
        root.play_button.bind(disabled=turn_opened)
        assert round_.thread.is_alive(), "the round ended before the return"
        settings.turn_timeout = 0.2
        until(clock, lambda: not round_.thread.is_alive(), seconds=60)
        run(clock, 2.0)
        root.play_button.unbind(disabled=turn_opened)
        assert opened == []
        assert quorvan.player_records["total_winning_rounds"] + quorvan.player_records["total_losing_rounds"] == 0
    finally:
        friend.stop()
