"""The stand-in's table rounds, played through the real managers by four scripted players
that choose their cards with the `cardrules` bot."""
import pytest

from support.gameserver.players import ScriptedPlayer
from support.gameserver.world import Table

from .conftest import Recorder, Tokens


@pytest.fixture
def seated(game_server):
    """Four players seated at table "t1", seat n for player n; the host is player 0."""
    made = []

    def make(passive=()):
        accounts = [game_server.add_account(f"p{n}@example.com", "correct horse", nickname=f"P{n}") for n in range(4)]
        with game_server.world.lock:
            game_server.world.tables["t1"] = Table("t1", accounts[0].user_id,
                                                   seats={a.user_id: n for n, a in enumerate(accounts)})
        players = [ScriptedPlayer(game_server, a, "t1", n, passive=n in passive)
                   for n, a in enumerate(accounts)]
        made.extend(players)
        for player in players:
            player.start()
        assert Recorder.wait(lambda: all(p.events().count("table_state") >= 1 for p in players)
                             and len(game_server.presence) == 4)
        return accounts, players
    yield make
    for player in made:
        player.stop()


def plays(player):
    with player.lock:
        return [data["played_cards"] for _, data in player.public if data.get("event") == "card.played"]


def round_over(players, count=1):
    return Recorder.wait(lambda: all(p.events().count("round.ended") >= count for p in players), timeout=60)


def test_a_round_plays_through_from_deal_to_results(game_server, seated):
    _, players = seated()
    players[0].table.start_game()
    assert round_over(players)
    events = players[1].events()
    start = events.index("table.started")
    # A seat's snapshot may still come in after the start: the last table socket to connect
    # sends it to every seat.
    phases = [e for e in events[start:] if e not in ("card.played", "trick.started", "score.update", "score.total",
                                                      "table_state", "table_seat_update")]
    assert phases[:3] == ["table.started", "deal.started", phases[2]] and phases[2] in ("card.called", "card.assigned")
    assert phases[3:6] == ["deal.finished", "card.bottom", "anti_call.waiting"]
    assert phases[6] in ("anti_call.none", "anti_call.called")
    assert phases[7] == "called_card.reveal"
    assert phases[-3:] == ["show.bottom", "round.winner", "round.ended"]
    tricks = events.count("trick.started")
    assert events.count("card.played") == 4 * tricks
    assert sum(len(cards) for cards in plays(players[1])) == 100
    for player in players:
        assert player.private.count("card.dealt") == 25
        assert player.private.count("card.play") == tricks
        (result,) = player.results
        assert result["num_user"] == 4
    (winner,) = [data for kind, data in players[1].public if data.get("event") == "round.winner"]
    (total,) = [data for kind, data in players[1].public if data.get("event") == "score.total"][-1:]
    assert winner["host_wins"] == (players[0].results[0]["total_attack_score"] < 80)
    assert {r["is_winner"] for p in players for r in p.results} == {True, False}
    assert players[1].public[-1] == ("notify", {"event": "round.ended", "reason": "finished"})
    # The server's own payloads: no event says which round, table or trick it belongs to.
    assert not any({"round", "trick_no", "table_id"} & set(data) for kind, data in players[1].public[start:])
    assert total["total_attack_score"] <= players[0].results[0]["total_attack_score"]


def test_a_second_round_at_the_table_deals_a_new_deck(game_server, seated):
    _, players = seated()
    players[0].table.start_game()
    assert round_over(players)
    first = plays(players[2])
    players[0].table.start_game()
    assert round_over(players, 2)
    second = plays(players[2])[len(first):]
    assert sum(len(cards) for cards in second) == 100 and second != first
    assert all(len(p.results) == 2 for p in players)


def test_a_player_out_of_time_is_played_for(game_server, seated):
    game_server.round_settings.turn_timeout = 0.05
    _, players = seated(passive={0, 2})
    players[0].table.start_game()
    assert round_over(players)
    assert "bottom.timeout" in players[0].private  # the host never buried
    assert sum(len(cards) for cards in plays(players[2])) == 100


def test_a_play_the_rules_refuse_ends_the_round(game_server, seated):
    _, players = seated()
    players[3].cheat = True
    players[0].table.start_game()
    assert round_over(players)
    (ended,) = [d for k, d in players[0].public if d.get("event") == "round.ended"]
    assert ended["reason"] == "invalid_play"
    assert [p.results for p in players] == [[], [], [], []]


def test_only_the_host_starts_a_round(game_server, seated):
    _, players = seated()
    players[1].table.start_game()
    assert Recorder.wait(lambda: "table.not_ready" in players[1].events())
    assert "table.started" not in players[0].events()


def test_the_host_leaving_dissolves_the_table(game_server, seated, netclient_for):
    accounts, players = seated()
    netclient_for(accounts[0]).leave_game_table(table_id="t1")
    assert Recorder.wait(lambda: all("table_dissolved" in p.events() and p.statuses[-1:] == ["closed"]
                                     for p in players[1:]))


def test_invited_friends_hear_of_a_new_table(game_server, seated, netclient_for):
    accounts, players = seated()
    answer = netclient_for(accounts[0]).create_game_table({str(accounts[2].user_id): "P2"})
    assert Recorder.wait(lambda: "table.invite" in players[2].private)
    assert "table.invite" not in players[1].private
    assert answer["ok"] is True


@pytest.fixture
def netclient_for(game_server):
    from QuorvCode.services import netclient

    def make(account):
        return netclient.NetClient(base_url=game_server.api_url, token_manager=Tokens(game_server.sign_in(account)[0]))
    return make


def test_a_counter_call_takes_the_bottom_and_sets_the_trump(game_server, seated):
    _, players = seated()
    for player in players:
        player.counter = True
    for rounds in range(1, 16):
        players[0].table.start_game()
        assert round_over(players, rounds)
        called = [d for p in players for k, d in p.public if d.get("event") == "anti_call.called"]
        if called:
            break
    assert called, "no counter-call offer in 15 seeded rounds"
    caller = players[called[0]["player"]]
    reveal = [d for k, d in caller.public if d.get("event") == "called_card.reveal"][-1]
    assert reveal["trump_suit"] == called[0]["anti_called_trump"]
    assert "anti_call.called" in caller.private
    assert caller.results[-1]["num_user"] == 4  # the round still ran to its result


def test_join_requests_invitations_and_chat_reach_their_people(game_server, seated, netclient_for):
    accounts, players = seated()
    eve = game_server.add_account("eve@example.com", "correct horse", nickname="Eve")
    outsider = ScriptedPlayer(game_server, eve)
    outsider.start(table=False)
    try:
        assert Recorder.wait(lambda: eve.user_id in game_server.presence)
        host, guest = netclient_for(accounts[0]), netclient_for(eve)

        rejected = guest.request_join_game_table(table_id="t1", nickname="Eve")
        assert Recorder.wait(lambda: "table.join_request" in players[0].private)
        host.respond_join_request(request_id=rejected["request_id"], decision="reject")
        assert Recorder.wait(lambda: "table.join_request_result" in outsider.private)

        asked = guest.request_join_game_table(table_id="t1", nickname="Eve")
        game_server.round_settings.deal_pause = 0.01  # a round long enough to answer during it
        players[0].table.start_game()
        assert Recorder.wait(lambda: "deal.started" in players[0].events())
        host.respond_join_request(request_id=asked["request_id"], decision="approve")
        assert Recorder.wait(lambda: outsider.private.count("table.join_request_result") == 2)
        assert round_over(players)
        assert Recorder.wait(lambda: "table.join_request_ready" in outsider.private)
        assert [(r["decision"], r["status"]) for r in outsider.answers] == [("reject", None),
                                                                           ("approve", "waiting")]

        guest.decline_game_table(table_id="t1", host_id=accounts[0].user_id, user_nickname="Eve")
        assert Recorder.wait(lambda: "invite.declined" in players[0].private)
        netclient_for(accounts[1]).send_table_message(table_id="t1", sender_nickname="P1", message="hello")
        assert Recorder.wait(lambda: all("table.chat_message" in p.events() for p in players))
        (chat,) = [d for k, d in players[3].public if d.get("event") == "table.chat_message"]
        assert chat == {"event": "table.chat_message", "sender_name": "P1", "message": "hello"}
    finally:
        outsider.stop()
