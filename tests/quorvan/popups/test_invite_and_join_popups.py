"""The table invitation and the join request: who asks, the two answers, the server calls, the
timers, and their arrival from a socket thread."""
import threading
import time

import pytest

from quorvan.popup_desk import buttons_of, tap, texts_of
from support.kivy_env import collected


def finish_worker(name, seconds=10.0):
    """Waits for the worker thread `name` to end."""
    for thread in [t for t in threading.enumerate() if t.name == name]:
        thread.join(seconds)
        assert not thread.is_alive()


def only_popup(desk):
    desk.settle()
    [popup] = desk.popups()
    return popup




@pytest.fixture
def entered(quorvan, monkeypatch, desk):
    """on_enter_table's calls, in a list that popups may also write their closing into."""
    calls = []
    monkeypatch.setattr(quorvan, "on_enter_table", lambda **kwargs: calls.append(kwargs), raising=False)
    return calls


@pytest.mark.parametrize("language, title, message, buttons", [
    ("ENG", "Play together", "Ada is inviting you to play together! \nDo you want to join?", ["Join Table", "Next Time"]),
    ("CHN", "一起玩", "Ada 邀请您一起玩！\n您愿意加入吗？", ["加入牌桌", "下次再说"]),
])
def test_invitation_texts(quorvan, desk, online, language, title, message, buttons):
    quorvan.language = language
    quorvan.on_table_invite_popup(host_id=online.ada.user_id, host_name="Ada", table_id="t1")
    popup = only_popup(desk)
    assert (popup.title, popup.content.children[-1].text) == (title, message)
    assert [b.text for b in buttons_of(popup)] == buttons
    assert tuple(popup.size_hint) == (0.4, 0.3) and popup.pos_hint == {"center_x": 0.5, "center_y": 0.6}


def test_a_nickname_is_shown_as_plain_text(quorvan, desk, online):
    quorvan.on_table_invite_popup(host_id=1, host_name="[b]Bo[/b] & [color=ff0000]", table_id="t1")
    label = only_popup(desk).content.children[-1]
    assert label.markup is False
    assert label.text.startswith("[b]Bo[/b] & [color=ff0000] is inviting")


def test_join_closes_the_invitation_then_enters_the_table(quorvan, desk, online, entered):
    online.sign_in(online.bo)
    quorvan.on_table_invite_popup(host_id=online.ada.user_id, host_name="Ada", table_id="t1")
    popup = only_popup(desk)
    popup.bind(on_dismiss=lambda *_: entered.append("closed"))
    join = buttons_of(popup)[0]
    join.dispatch("on_release")
    join.dispatch("on_release")
    desk.settle()
    assert entered == ["closed", {"table_id": "t1", "is_host": False, "together_list": None}]
    assert desk.popups() == []


@pytest.mark.parametrize("refused", [False, True])
def test_next_time_declines_once_and_shows_nothing(quorvan, desk, online, refused):
    online.sign_in(online.bo)
    if refused:
        online.server.script("POST", "/table/decline/t1/", status=500, json={})
    desk.table.message_label.text = "At the table"
    quorvan.on_table_invite_popup(host_id=online.ada.user_id, host_name="Ada", table_id="t1")
    decline = buttons_of(only_popup(desk))[1]
    decline.dispatch("on_release")
    decline.dispatch("on_release")
    desk.settle()
    assert desk.popups() == []
    finish_worker("background Declining the invitation")  # the call is made from a worker
    assert len(online.requests_to("/table/decline/t1/")) == 1
    assert online.table.declined == ([] if refused else [
        {"user_id": online.bo.user_id, "host_id": online.ada.user_id, "user_nickname": "Bo"}])
    assert desk.message == "At the table"


def test_next_time_does_not_wait_for_the_server(quorvan, desk, online):
    online.sign_in(online.bo)
    online.server.script("POST", "/table/decline/t1/", delay=2.0, json={"ok": True})
    quorvan.on_table_invite_popup(host_id=online.ada.user_id, host_name="Ada", table_id="t1")
    decline = buttons_of(only_popup(desk))[1]
    started = time.monotonic()
    decline.dispatch("on_release")
    assert time.monotonic() - started < 0.5
    desk.settle()
    assert desk.popups() == []
    finish_worker("background Declining the invitation")
    assert len(online.requests_to("/table/decline/t1/")) == 1


def test_an_ignored_invitation_closes_after_a_minute_and_tells_nobody(quorvan, desk, online, entered):
    online.sign_in(online.bo)
    opened_at = desk.clock.now
    quorvan.on_table_invite_popup(host_id=online.ada.user_id, host_name="Ada", table_id="t1")
    popup = only_popup(desk)
    desk.clock.step(opened_at + 59 - desk.clock.now)  # the settling above moved the clock on
    assert desk.popups() == [popup]
    desk.after(1)
    assert desk.popups() == []
    desk.touch_outside()
    quorvan.on_table_invite_popup(host_id=online.ada.user_id, host_name="Ada", table_id="t1")
    only_popup(desk)
    desk.touch_outside()
    assert desk.popups() == []
    assert online.requests_to("/table/decline/t1/") == [] and entered == []


def test_two_invitations_keep_their_own_tables(quorvan, desk, online, entered):
    quorvan.on_table_invite_popup(host_id=1, host_name="Ada", table_id="t1")
    quorvan.on_table_invite_popup(host_id=2, host_name="Eve", table_id="t9")
    desk.settle()
    newest, oldest = desk.popups()
    buttons_of(newest)[0].dispatch("on_release")
    desk.settle()
    buttons_of(oldest)[0].dispatch("on_release")
    assert [kwargs["table_id"] for kwargs in entered] == ["t9", "t1"]


@pytest.mark.parametrize("opener, kwargs", [
    ("on_table_invite_popup", {"host_id": 1, "host_name": "Ada", "table_id": "t1"}),
    ("on_join_request_popup", {"request_id": "r1", "requester_nickname": "Cy"}),
])
def test_a_socket_thread_hands_the_popup_to_the_ui_thread(quorvan, desk, online, opener, kwargs, monkeypatch):
    built_on = []
    real_popup = quorvan.Popup

    def recording_popup(**settings):
        built_on.append(threading.current_thread())
        return real_popup(**settings)

    monkeypatch.setattr(quorvan, "Popup", recording_popup)
    socket_thread = threading.Thread(target=getattr(quorvan, opener), kwargs=kwargs)
    socket_thread.start()
    socket_thread.join()
    assert desk.popups() == [] and built_on == []
    only_popup(desk)
    assert built_on == [threading.main_thread()]


@pytest.mark.parametrize("language, title, message, buttons", [
    ("ENG", "Request to join", "Cy requests to join your table! \nDo you approve?", ["Accept", "Reject"]),
    ("CHN", "请求加入牌桌", "Cy 请求加入您的牌桌一起玩！\n您批准吗？", ["接受", "拒绝"]),
    ("other", "Request to join", "Cy requests to join your table! \nDo you approve?", ["Accept", "Reject"]),
])
def test_join_request_texts(quorvan, desk, online, language, title, message, buttons):
    quorvan.language = language
    quorvan.on_join_request_popup(request_id="r1", requester_nickname="Cy")
    popup = only_popup(desk)
    assert (popup.title, popup.content.children[-1].text) == (title, message)
    assert [b.text for b in buttons_of(popup)] == buttons
    assert popup.content.children[-1].markup is False


@pytest.mark.parametrize("button, decision", [(0, "approve"), (1, "reject")])
def test_an_answer_reaches_the_server_once(quorvan, desk, online, button, decision):
    online.sign_in(online.ada)
    request = online.join_request(online.cy)
    quorvan.on_join_request_popup(request_id=request.request_id, requester_nickname="Cy")
    pressed = buttons_of(only_popup(desk))[button]
    pressed.dispatch("on_release")
    pressed.dispatch("on_release")
    desk.settle()
    assert desk.popups() == []
    assert request.decision == decision
    assert len(online.requests_to(f"/table/respond-join/{request.request_id}/")) == 1
    assert desk.message == ""


@pytest.mark.parametrize("language, button, text", [
    ("ENG", 0, "Failed to approve join request."), ("ENG", 1, "Failed to reject join request."),
    ("CHN", 0, "批准加入请求出错了。"), ("CHN", 1, "拒绝加入请求出错了。"),
])
def test_a_refused_answer_is_shown_after_the_popup_closed(quorvan, desk, online, language, button, text):
    quorvan.language = language
    online.sign_in(online.bo)  # not the host: the server refuses
    request = online.join_request(online.cy)
    quorvan.on_join_request_popup(request_id=request.request_id, requester_nickname="Cy")
    tap(buttons_of(only_popup(desk))[button])
    desk.settle()
    assert desk.popups() == [] and desk.message == text
    assert request.decision == ""


def test_a_request_id_that_would_leave_its_path_segment_is_never_sent(quorvan, desk, online):
    online.sign_in(online.ada)
    quorvan.on_join_request_popup(request_id="../../table/leave/t1", requester_nickname="Cy")
    tap(buttons_of(only_popup(desk))[0])
    desk.settle()
    assert desk.message == "Failed to approve join request."
    assert [r.path for r in online.server.requests if "/table/" in r.path] == []


def test_offline_the_answer_fails(quorvan, desk, online):
    quorvan.IS_LOGGED_IN = False  # the module's client has no sign-in: nothing is sent
    quorvan.on_join_request_popup(request_id="r1", requester_nickname="Cy")
    tap(buttons_of(only_popup(desk))[1])
    desk.settle()
    assert desk.message == "Failed to reject join request."


def test_an_unanswered_request_closes_after_thirty_seconds(quorvan, desk, online):
    online.sign_in(online.ada)
    request = online.join_request(online.cy)
    opened_at = desk.clock.now
    quorvan.on_join_request_popup(request_id=request.request_id, requester_nickname="Cy")
    popup = only_popup(desk)
    desk.clock.step(opened_at + 29 - desk.clock.now)  # the settling above moved the clock on
    assert desk.popups() == [popup]
    desk.after(1)
    assert desk.popups() == [] and request.decision == ""
    assert online.requests_to(f"/table/respond-join/{request.request_id}/") == []


def test_two_requests_answer_their_own_ids(quorvan, desk, online):
    online.sign_in(online.ada)
    first, second = online.join_request(online.bo), online.join_request(online.cy)
    quorvan.on_join_request_popup(request_id=first.request_id, requester_nickname="Bo")
    quorvan.on_join_request_popup(request_id=second.request_id, requester_nickname="Cy")
    desk.settle()
    newest, oldest = desk.popups()
    assert "Cy" in texts_of(newest)[1]
    buttons_of(newest)[1].dispatch("on_release")
    buttons_of(oldest)[0].dispatch("on_release")
    desk.settle()
    assert (first.decision, second.decision) == ("approve", "reject")


def test_closed_popups_are_collected(quorvan, desk, online, entered):
    def invitation():
        quorvan.on_table_invite_popup(host_id=1, host_name="Ada", table_id="t1")
        popup = only_popup(desk)
        tap(buttons_of(popup)[0])
        desk.after(61)
        return popup

    def join_request():
        quorvan.on_join_request_popup(request_id="r1", requester_nickname="Cy")
        popup = only_popup(desk)
        tap(buttons_of(popup)[1])
        desk.after(31)
        return popup

    assert collected(invitation)
    assert collected(join_request)
