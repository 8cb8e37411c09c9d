"""Two rounds at one online table on loopback, over http and ws and over https and wss: the
application, signed in on the stand-in game server, hosts a table with three invited friends,
scripted players with real socket managers and the `cardrules` bot. The test plays the user's
part through the table's own buttons: it buries the bottom, skips counter-calls in the popup,
selects cards and presses Play; in the second round the user calls the trump during the deal."""
import logging
import os
import uuid

import pytest

from support.table_player import User

from .conftest import host_a_table_of_friends, run, until

SHOTS = os.path.join(os.path.dirname(__file__), "..", "..", "..", "build", "render", "online")


def shoot(kivy_window, name):
    from kivy.base import EventLoop
    os.makedirs(SHOTS, exist_ok=True)
    EventLoop.idle()
    path = os.path.abspath(os.path.join(SHOTS, f"{name}.png"))
    os.replace(kivy_window.screenshot(path), path)


@pytest.fixture(params=["ws", "wss"])
def app_server(request, site_server):
    return site_server if request.param == "ws" else request.getfixturevalue("site_over_tls")


@pytest.fixture
def short_pauses(quorvan):
    """The application's own pauses in a round (the deal's, a call's, the results') at a fifth of
    their length; the server plays on in real time meanwhile either way."""
    quorvan._round_control.set_pace(0.2)
    yield
    quorvan._round_control.set_pace(1.0)


def progress_updates(server, token):
    return [r for r in server.requests_to("/profile/progress/")
            if r.method == "PATCH" and r.headers.get("authorization") == f"Bearer {token}"]


def test_two_rounds_at_one_table_on_loopback(quorvan, application, friends, app_server, clock, kivy_window, caplog,
                                            short_pauses):
    settings = app_server.round_settings
    settings.seed, settings.turn_timeout, settings.deal_pause, settings.call_window = 3, 20.0, 0.0, 0.0
    email = f"{uuid.uuid4().hex[:8]}@example.com"
    me = app_server.add_account(email, "secret77", nickname="Mei")
    quorvan.on_login_success(quorvan.api_client.login(email, "secret77").json())
    until(clock, lambda: me.user_id in app_server.presence)
    invited = friends()

    # The table with the three friends.
    table_id = host_a_table_of_friends(quorvan, clock, invited)
    assert quorvan.GameScreen.game_app is application.multi_player_screen and quorvan.is_table_host
    root = quorvan.GameScreen.game_app.root
    until(clock, lambda: {label.text for label in root.player_name_label[1:]} == {"Friend1", "Friend2", "Friend3"})
    assert root.start_button.disabled is False and root.mute_button.disabled is False
    token = quorvan.token_manager.access_token
    user = User(quorvan, clock, shoot=lambda: shoot(kivy_window, "table_mid_trick"))

    def play_round(number, act):
        before = len(progress_updates(app_server, token))
        user.round = number
        last = app_server.rounds.get(table_id)
        root.start_button.dispatch("on_release")
        until(clock, lambda: app_server.rounds.get(table_id) is not last, seconds=10)
        round_ = app_server.rounds[table_id]
        until(clock, lambda: not round_.thread.is_alive(), seconds=180, act=act)
        # The results reach the table in real time after the app_server's round has ended.
        until(clock, lambda: len(progress_updates(app_server, token)) > before, seconds=30)
        run(clock, 3.0)  # the results' pause and posts; a second update would come in here
        return len(progress_updates(app_server, token)) - before

    watcher = invited[0][1]

    def tricks_so_far():
        return watcher.events().count("trick.started")

    def own_plays_so_far():
        seat = quorvan.my_seat_no
        with watcher.lock:
            return [[tuple(c) for c in d["played_cards"]] for _, d in watcher.public
                    if d.get("event") == "card.played" and d["player"] == seat]

    # Round one: dealt at once and the trump assigned; the user plays every turn.
    sent = play_round(1, user.act)
    assert sent == 1
    first_plays = len(user.plays)
    assert first_plays == tricks_so_far() and user.shot == 1
    assert own_plays_so_far() == [cards for _, cards in user.plays]  # the server played none for the user
    assert quorvan.GameScreen.human_player.hand == []
    assert quorvan.player_records["total_winning_rounds"] + quorvan.player_records["total_losing_rounds"] == 1

    # Round two: dealt slowly, and the user calls the first suit it may call.
    settings.deal_pause = 0.03

    def act_and_call():
        user.call_when_offered()
        user.act()
    sent = play_round(2, act_and_call)
    assert sent == 1
    assert len(user.calls) == 1 and quorvan.GameScreen.host_player == 0
    called = [data for _, player in invited for kind, data in player.public if data.get("event") == "card.called"]
    assert [(c["host_player"], c["called_suit"]) for c in called[-3:]] == [(quorvan.my_seat_no, user.calls[0])] * 3
    assert len(user.plays) == tricks_so_far()
    assert own_plays_so_far() == [cards for _, cards in user.plays]
    assert quorvan.player_records["total_winning_rounds"] + quorvan.player_records["total_losing_rounds"] == 2
    assert dict(quorvan.player_records) == me.progress  # the same records on both sides
    # No handler, turn or posted update failed (the bots may log their own fallbacks), and no
    # socket was lost on the way: what a server sends in the gap is gone.
    assert not [r.getMessage() for r in caplog.records if r.levelno >= logging.ERROR and "failed" in r.getMessage()]
    assert not [r.getMessage() for r in caplog.records if "reconnecting" in r.getMessage()]
