"""The online table's popups with a slow server: the table message, the host's mute and the
answer to a join request wait on a worker while the window goes on drawing, their answer shows
when it comes, a press while one is on its way sends nothing more, and the players to mute
that arrive after the player left the table open nothing."""
import types

import pytest

from quorvan.popup_desk import buttons_of, tap
from support.held_answers import HeldAnswers, frames


@pytest.fixture
def held(quorvan, online, monkeypatch):
    made = HeldAnswers(online.server, monkeypatch, quorvan)
    yield made
    made.release()


def only_popup(desk):
    desk.settle()
    [popup] = desk.popups()
    return popup


def table_message(quorvan, desk, online):
    online.sign_in(online.bo)
    quorvan.open_chat_popup(None)
    popup = only_popup(desk)
    popup.content.children[-1].text = "Hi"
    send = buttons_of(popup)[0]
    return types.SimpleNamespace(
        method="POST", path="/table/chat/t1/", press=lambda: tap(send),
        answered=lambda: [m["message"] for m in online.table.chat] == ["Hi"] and desk.popups() == [])


def players_to_mute(quorvan, desk, online):
    online.sign_in(online.ada)
    return types.SimpleNamespace(
        method="GET", path="/table/t1/human_players/", press=lambda: quorvan.open_mute_popup(None),
        answered=lambda: [p.title for p in desk.popups()] == ["Mute a player"])


def mute(quorvan, desk, online):
    online.sign_in(online.ada)
    quorvan.open_mute_popup(None)
    popup = only_popup(desk)
    return types.SimpleNamespace(
        method="POST", path="/table/t1/mute_player/", press=lambda: tap(buttons_of(popup)[-2]),
        answered=lambda: online.table.muted == {online.ada.user_id: "Ada"} and desk.popups() == [])


def join_answer(quorvan, desk, online):
    online.sign_in(online.ada)
    request = online.join_request(online.bo)
    quorvan.on_join_request_popup(request_id=request.request_id, requester_nickname="Bo")
    popup = only_popup(desk)
    return types.SimpleNamespace(
        method="POST", path=f"/table/respond-join/{request.request_id}/", press=lambda: tap(buttons_of(popup)[0]),
        answered=lambda: request.decision == "approve")


@pytest.mark.parametrize("case", [table_message, players_to_mute, mute, join_answer])
def test_the_request_waits_on_a_worker_and_its_answer_shows_when_it_comes(quorvan, desk, online, held, case):
    made = case(quorvan, desk, online)
    gate = held(made.path, made.method)
    frames(desk.clock, 0.5, made.press)
    assert held.let_go_by_backstop == []  # no frame waited for the held answer
    assert not made.answered()
    gate.set()
    desk.settle()
    assert made.answered()


def test_a_table_message_is_sent_once_while_its_answer_is_on_its_way(quorvan, desk, online, held):
    made = table_message(quorvan, desk, online)
    gate = held(made.path, made.method)
    made.press()
    desk.clock.step(2.5)  # past the button's own interval; settling would wait for the answer
    made.press()
    gate.set()
    desk.settle()
    assert made.answered() and len(online.requests_to("/table/chat/t1/")) == 1


def test_players_to_mute_that_come_after_the_player_left_the_table_open_nothing(quorvan, desk, online, held):
    made = players_to_mute(quorvan, desk, online)
    gate = held(made.path, made.method)
    made.press()
    desk.clock.step(2.5)
    made.press()  # still on their way: nothing more is asked
    quorvan.table_ws = None
    gate.set()
    desk.settle()
    assert desk.popups() == [] and len(online.requests_to(made.path)) == 1
