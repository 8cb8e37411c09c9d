"""The panel while the server is slow: its calls wait on a worker, the info line says it loads,
the answers are shown in the order the calls were made, and a closed panel takes none."""
import pytest

from friendpanel.conftest import COLOURS, rows
from support.held_answers import HeldAnswers
from support.kivy_env import step_until


@pytest.fixture
def hold(game_server, monkeypatch):
    made = HeldAnswers(game_server, monkeypatch)
    yield made
    made.release()


@pytest.fixture
def circle(game_server, players):
    """Ada's friend Bo and a request from Dee."""
    world = game_server.world
    world.befriend(players["Ada"], players["Bo"])
    return world.request_friendship(players["Dee"], players["Ada"])


def friends_paths(game_server):
    return [r.path for r in game_server.requests if r.path.startswith("/api/friends/")]


@pytest.mark.parametrize("language, loading", [("ENG", "Loading..."), ("CHN", "正在加载...")])
def test_the_first_load_waits_on_a_worker_while_the_panel_says_it_loads(fp, service, make_panel, filled, clock, hold,
                                                                       game_server, circle, language, loading):
    gate = hold("/friends/")
    panel = make_panel(language, refresh=False)
    clock.step(0.1)  # the frame that starts the load
    assert hold.let_go_by_backstop == []  # it did not wait for the held answer
    step_until(clock, lambda: friends_paths(game_server) == ["/api/friends/"])
    for _ in range(5):
        clock.step(0.1)  # frames go on meanwhile
    assert (panel.info_label.text, rows(panel)) == (loading, [])
    assert friends_paths(game_server) == ["/api/friends/"]  # the requests wait for the friends, in their order
    gate.set()
    filled(panel)
    assert friends_paths(game_server) == ["/api/friends/", "/api/friends/inbox/", "/api/friends/outbox/"]
    assert [(r.kind, r.nickname) for r in rows(panel)] == [("friend", "Bo"), ("inbox", "Dee")]
    assert panel.info_label.text == ("已加载 2 行记录" if language == "CHN" else "Loaded 2 records")


def test_presses_made_while_a_load_waits_are_answered_after_it_in_their_order(make_panel, filled, clock, hold,
                                                                             game_server, circle):
    panel = make_panel()
    gate = hold("/friends/")
    panel.refresh_all()
    step_until(clock, lambda: friends_paths(game_server)[-1:] == ["/api/friends/"])
    panel.accept(circle.request_id)  # from the row the player still sees
    clock.step(0.2)
    assert "/api/friends/accept/" not in friends_paths(game_server)
    gate.set()
    filled(panel)
    assert friends_paths(game_server)[-7:] == [
        "/api/friends/", "/api/friends/inbox/", "/api/friends/outbox/",
        "/api/friends/accept/", "/api/friends/", "/api/friends/inbox/", "/api/friends/outbox/"]
    assert [(r.kind, r.nickname) for r in rows(panel)] == [("friend", "Bo"), ("friend", "Dee")]
    assert panel.info_label.text == "Friend request accepted."


def test_a_panel_closed_while_its_load_waits_takes_no_answer_and_sends_nothing_more(make_panel, filled, clock, hold,
                                                                                   table_widget, game_server, circle,
                                                                                   caplog):
    panel = make_panel()
    table = table_widget()
    table.add_widget(panel)
    shown_before = [(r.kind, r.nickname) for r in rows(panel)]
    gate = hold("/friends/")
    panel.refresh_all()
    step_until(clock, lambda: friends_paths(game_server)[-1:] == ["/api/friends/"])
    panel.accept(circle.request_id)
    panel.close_panel()
    sent = len(friends_paths(game_server))
    gate.set()
    filled(panel)
    assert [(r.kind, r.nickname) for r in rows(panel)] == shown_before and panel.info_label.text == "Loading..."
    assert len(friends_paths(game_server)) == sent + 2  # the load in flight ends; the accept never goes
    assert "/api/friends/accept/" not in friends_paths(game_server)
    assert not [r for r in caplog.records if r.levelname == "ERROR"]
    assert table.message_label.text == "Friends panel closed."


class Broken:
    """A friends service whose every call raises."""

    def __getattr__(self, name):
        def call(*args):
            raise RuntimeError("service broke")
        return call


@pytest.mark.parametrize("press, failure", [
    (lambda panel: panel.refresh_all(), "Failed to load friends"),
    (lambda panel: panel.accept(7), "Failed to load friends"),
    (lambda panel: panel._on_send(5, "bo@example.com"), "Failed to send request"),
])
def test_a_service_call_that_raises_replaces_the_loading_line_with_the_failure(fp, clock, filled, caplog, press,
                                                                             failure):
    panel = fp.FriendsPanel(service=Broken(), language="CHN", my_nickname="Ada", **COLOURS)
    press(panel)
    assert panel.info_label.text == "正在加载..."
    filled(panel)
    assert panel.info_label.text == failure
    assert any("service broke" in r.getMessage() for r in caplog.records)
    clock.step(0.1)  # the panel's own first load, before the test ends
    filled(panel)
