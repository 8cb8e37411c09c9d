"""The warning popup: its OK button, its timer, the message line on closing, one state per opening."""
import threading

import pytest

from quorvan.popup_desk import buttons_of, tap
from support.kivy_env import collected


def only_popup(desk):
    [popup] = desk.popups()
    return popup


def test_defaults_open_an_empty_notice_that_closes_after_twenty_seconds(quorvan, desk):
    desk.table.message_label.text = "Playing"
    opened = desk.clock.now
    quorvan.open_warning_popup()
    desk.settle()  # steps the clock while another test's calls are still finishing
    popup = only_popup(desk)
    [ok] = buttons_of(popup)
    assert (popup.title, ok.text, ok.disabled) == ("", "OK", False)
    assert popup.content.children[-1].text == ""
    assert quorvan.warning_popup_OK is ok
    desk.after(opened + 19 - desk.clock.now)
    assert desk.popups() == [popup]
    assert desk.message == "Playing"
    desk.after(1)
    assert desk.popups() == []
    assert desk.message == "Now you can continue."


@pytest.mark.parametrize("language, ok_text, continue_text", [
    ("ENG", "OK", "Now you can continue."),
    ("CHN", "确定", "您现在可以继续了。"),
    ("chn", "OK", "Now you can continue."),
])
def test_texts_follow_the_language(quorvan, desk, language, ok_text, continue_text):
    quorvan.language = language
    quorvan.open_warning_popup("Save Game", "No game state to save.")
    desk.settle()
    popup = only_popup(desk)
    [ok] = buttons_of(popup)
    assert (popup.title, popup.content.children[-1].text, ok.text) == ("Save Game", "No game state to save.", ok_text)
    tap(ok)
    desk.settle()
    assert desk.popups() == []
    assert desk.message == continue_text


def test_ok_closes_at_once_and_the_later_timer_changes_nothing(quorvan, desk):
    quorvan.open_warning_popup("Title", "Text", dismiss_timer=5)
    desk.settle()
    tap(buttons_of(only_popup(desk))[0])
    desk.settle()
    assert desk.popups() == []
    desk.table.message_label.text = "Next round"
    desk.after(6)
    assert desk.message == "Next round"


def test_a_disabled_ok_ignores_presses_until_the_timer_closes_the_popup(quorvan, desk):
    quorvan.open_warning_popup("Login Reminder", "Please sign in.", True)
    desk.settle()
    popup = only_popup(desk)
    [ok] = buttons_of(popup)
    assert ok.disabled
    tap(ok)
    desk.settle()
    assert desk.popups() == [popup]
    desk.after(20)
    assert desk.popups() == []
    assert desk.message == "Now you can continue."


def test_a_disabled_ok_enabled_through_the_global_closes_the_popup(quorvan, desk):
    quorvan.open_warning_popup("Sign in", "Signing in ...", True)
    desk.settle()
    quorvan.warning_popup_OK.disabled = False
    tap(quorvan.warning_popup_OK)
    desk.settle()
    assert desk.popups() == []


def test_a_touch_outside_does_not_close_it(quorvan, desk):
    quorvan.open_warning_popup("Title", "Text")
    desk.settle()
    desk.touch_outside()
    assert len(desk.popups()) == 1


@pytest.mark.parametrize("device, size", [("phone", (0.5, 0.5)), ("tablet", (0.5, 0.4)), ("desktop", (0.5, 0.4))])
def test_size_by_device_and_place(quorvan, desk, device, size):
    quorvan.DEVICE_TYPE = device
    quorvan.open_warning_popup("Title", "Text")
    popup = only_popup(desk)
    assert tuple(popup.size_hint) == size
    assert popup.pos_hint == {"center_x": 0.5, "center_y": 0.6}
    assert popup.auto_dismiss is False


def test_closing_one_popup_leaves_the_disabled_ok_of_another_disabled(quorvan, desk):
    quorvan.open_warning_popup("First", "Plain notice", dismiss_timer=1)
    quorvan.open_warning_popup("Second", "Wait for the sign-in", True)
    desk.settle()
    second, first = desk.popups()
    [second_ok] = buttons_of(second)
    desk.after(1)
    assert desk.popups() == [second]
    assert desk.message == "Now you can continue."
    assert second_ok.disabled
    assert quorvan.warning_popup_OK is second_ok
    tap(second_ok)
    desk.settle()
    assert desk.popups() == [second]


def test_each_popup_has_its_own_timer(quorvan, desk):
    quorvan.open_warning_popup("Short", "", dismiss_timer=2)
    desk.after(1)
    quorvan.open_warning_popup("Long", "", dismiss_timer=20)
    desk.after(1.5)
    assert [p.title for p in desk.popups()] == ["Long"]


def test_closing_before_any_table_screen_writes_no_line(quorvan, desk):
    quorvan.GameScreen.game_app = None
    quorvan.open_warning_popup("Early", "Before the screen")
    desk.settle()
    tap(buttons_of(only_popup(desk))[0])
    desk.settle()
    assert desk.popups() == []
    assert desk.message == ""


def test_a_call_from_another_thread_opens_on_the_ui_thread(quorvan, desk):
    built_on = []
    real_popup = quorvan.Popup

    def recording_popup(**kwargs):
        built_on.append(threading.current_thread())
        return real_popup(**kwargs)

    quorvan.Popup = recording_popup
    worker = threading.Thread(target=quorvan.open_warning_popup, args=("From a socket", "Text"))
    worker.start()
    worker.join()
    assert desk.popups() == []
    desk.settle()
    assert [p.title for p in desk.popups()] == ["From a socket"]
    assert built_on == [threading.main_thread()]


@pytest.mark.parametrize("timer", [{"dismiss_timer": 1}, {}], ids=["timer passed", "closed before its timer"])
def test_a_closed_popup_is_collected(quorvan, desk, timer):
    def open_and_close():
        quorvan.open_warning_popup("Title", "Text", **timer)
        desk.settle()
        popup = only_popup(desk)
        tap(buttons_of(popup)[0])
        desk.after(2)
        return popup

    assert collected(open_and_close)
    assert quorvan.warning_popup_OK is None
    desk.table.message_label.text = "Playing"
    desk.after(30)  # every timer has come due: nothing closes twice
    assert desk.message == "Playing"
