"""A round where the user leads a flush and, having won it, leads the next trick at once: the
flush's notice ends after the next turn opened, and the turn keeps its Play button, so every
play of the user's seat is the user's own."""
import pytest

from .conftest import until
from .test_online_round import User, progress_updates, short_pauses  # noqa: F401
from .test_outages import hosting_three_friends

TURN_TIME = 6.0  # the server plays for a user who does not answer within it
FLUSH_THEN_LEAD = 13  # the deal of this seed: the user's first lead is a flush that wins its trick


@pytest.fixture(params=["ws", "wss"])
def app_server(request, site_server):
    return site_server if request.param == "ws" else request.getfixturevalue("site_over_tls")


def test_the_turn_after_a_flush_lead_is_the_users(quorvan, application, friends, app_server, clock, monkeypatch,
                                                  short_pauses):
    log, me, table_id, token = hosting_three_friends(quorvan, app_server, friends, clock, monkeypatch, TURN_TIME)
    app_server.round_settings.seed = FLUSH_THEN_LEAD
    user = User(quorvan, clock)
    user.shot = "none wanted"
    quorvan.GameScreen.game_app.root.start_button.dispatch("on_release")
    until(clock, lambda: app_server.rounds.get(table_id) is not None, seconds=10)
    round_ = app_server.rounds[table_id]
    until(clock, lambda: not round_.thread.is_alive(), seconds=240, act=user.act)
    until(clock, lambda: progress_updates(app_server, token), seconds=30, act=user.act)

    seat = app_server.world.tables[table_id].seats[me.user_id]
    announced = [data["played_cards"] for kind, event, data in log
                 if kind == "announced" and event == "card.played" and data["player"] == seat]
    sent = [message["data"]["cards"] for kind, user_id, message in log
            if kind == "received" and user_id == me.user_id and message["type"] == "play_cards"]
    assert len(announced[0]) > 1  # the first lead is a flush
    assert sent == announced  # none played for the user
