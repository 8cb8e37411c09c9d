"""The skip-counter-call popup: Skip passes for the round or the table, Close and the timer only close."""
import types

import pytest

from quorvan.popup_desk import buttons_of, tap, texts_of
from support.kivy_env import collected


class TableSocket:
    def __init__(self):
        self.sent = []

    def anti_call(self, suit):
        self.sent.append(suit)


@pytest.fixture
def human(quorvan):
    seat = types.SimpleNamespace(has_anti_called=False, skip_anti_call=False)
    quorvan.GameScreen.human_player = seat
    return seat


@pytest.fixture
def table_ws(quorvan):
    socket = TableSocket()
    quorvan.table_ws = socket
    return socket


def opened(quorvan, desk, **kwargs):
    quorvan.open_anticall_popup(**kwargs)
    desk.settle()
    [popup] = desk.popups()
    return popup


@pytest.mark.parametrize("language, texts", [
    ("ENG", ("Anti-call", "Do you want to skip anti-call?", "Skip Anti-call", "Close window")),
    ("CHN", ("反主", "你想跳过反主吗（不反主）？", "跳过反主", "关闭窗口")),
    ("other", ("Anti-call", "Do you want to skip anti-call?", "Skip Anti-call", "Close window")),
])
def test_texts_by_language(quorvan, desk, human, language, texts):
    quorvan.language = language
    popup = opened(quorvan, desk)
    skip, close = buttons_of(popup)
    assert (popup.title, popup.content.children[-1].text, skip.text, close.text) == texts


@pytest.mark.parametrize("device, size", [("phone", (0.4, 0.4)), ("tablet", (0.4, 0.3)), ("desktop", (0.4, 0.3))])
def test_size_and_place(quorvan, desk, human, device, size):
    quorvan.DEVICE_TYPE = device
    popup = opened(quorvan, desk)
    assert tuple(popup.size_hint) == size
    assert popup.pos_hint == {"center_x": 0.5, "center_y": 0.6}


def test_no_popup_once_the_human_has_counter_called(quorvan, desk, human):
    human.has_anti_called = True
    quorvan.open_anticall_popup()
    desk.after(11)
    assert desk.popups() == []


def test_skip_in_a_single_player_round_sets_the_flag_and_sends_nothing(quorvan, desk, human, table_ws):
    skip, _ = buttons_of(opened(quorvan, desk))
    tap(skip)
    desk.settle()
    assert human.skip_anti_call is True
    assert table_ws.sent == []
    assert desk.popups() == []


def test_skip_at_a_table_sends_one_pass(quorvan, desk, human, table_ws):
    skip, _ = buttons_of(opened(quorvan, desk, is_multi=True))
    skip.dispatch("on_release")
    skip.dispatch("on_release")
    desk.settle()
    assert table_ws.sent == [None]
    assert human.skip_anti_call is False
    assert desk.popups() == []


def test_skip_at_a_table_without_its_socket_just_closes(quorvan, desk, human):
    quorvan.table_ws = None
    skip, _ = buttons_of(opened(quorvan, desk, is_multi=True))
    tap(skip)
    desk.settle()
    assert desk.popups() == []


def test_two_quick_skips_act_once(quorvan, desk, human, table_ws):
    quorvan.open_anticall_popup(is_multi=True)
    quorvan.open_anticall_popup(is_multi=True)
    desk.settle()
    for popup in desk.popups():
        buttons_of(popup)[0].dispatch("on_release")
    assert table_ws.sent == [None, None]  # one per popup: each binding has its own interval


@pytest.mark.parametrize("close", ["button", "outside", "timer"])
def test_close_outside_and_timer_change_nothing(quorvan, desk, human, table_ws, close):
    opened_at = desk.clock.now
    popup = opened(quorvan, desk)
    if close == "button":
        tap(buttons_of(popup)[1])
        desk.settle()
    elif close == "outside":
        desk.touch_outside()
    else:
        desk.clock.step(opened_at + 9.8 - desk.clock.now)  # the settling above moved the clock on
        assert desk.popups() == [popup]
        desk.after(0.2)
    assert desk.popups() == []
    assert (human.skip_anti_call, table_ws.sent) == (False, [])


def test_each_popup_keeps_its_own_timer(quorvan, desk, human):
    quorvan.open_anticall_popup()
    desk.after(4)
    quorvan.open_anticall_popup()
    desk.after(6)
    assert len(desk.popups()) == 1
    desk.after(4)
    assert desk.popups() == []


def test_a_closed_popup_is_collected(quorvan, desk, human):
    def open_and_close():
        popup = opened(quorvan, desk)
        tap(buttons_of(popup)[0])
        desk.after(11)
        return popup

    assert collected(open_and_close)
    assert "Skip Anti-call" not in texts_of(desk.window)
