"""The table message and the host's mute: limits, server calls, refusals and closing."""
import pytest

from quorvan.popup_desk import buttons_of, tap
from support.kivy_env import collected, let_go_of_the_last_text_input


def only_popup(desk):
    desk.settle()
    [popup] = desk.popups()
    return popup


def chat(quorvan, desk):
    quorvan.open_chat_popup(None)
    popup = only_popup(desk)
    field = popup.content.children[-1]
    send, cancel = buttons_of(popup)
    return popup, field, send, cancel


@pytest.mark.parametrize("language, texts", [
    ("ENG", ("Send a message", "Please enter your message, limited to 100 characters.", "Send", "Cancel",
             "This is not a chat window! \nPlease only send important notice to other playes in this table. \n"
             "Please use respectful and considerate language. \nOtherwise, the table host can mute your messages.")),
    ("CHN", ("发送消息", "请输入您要发送的消息，限制100字以内。", "发送", "取消",
             "这个不是聊天窗口。\n请只发送重要消息给牌桌上的其他玩家！\n请使用礼貌、得体的语言。\n否则，牌桌管理员可以屏蔽你的消息。")),
])
def test_chat_texts(quorvan, desk, online, language, texts):
    quorvan.language = language
    popup, field, send, cancel = chat(quorvan, desk)
    assert (popup.title, field.hint_text, send.text, cancel.text, popup.content.children[-2].text) == texts


@pytest.mark.parametrize("device, size, center_y", [
    ("phone", (0.7, 0.8), 0.6),  # at 0.7 the taller popup's title would be above the window
    ("desktop", (0.7, 0.6), 0.7),
    ("tablet", (0.7, 0.6), 0.7),
])
def test_chat_size_and_place(quorvan, desk, online, device, size, center_y):
    quorvan.DEVICE_TYPE = device
    popup = chat(quorvan, desk)[0]
    assert tuple(popup.size_hint) == size and popup.pos_hint == {"center_x": 0.5, "center_y": pytest.approx(center_y)}


@pytest.mark.parametrize("typed, sent", [
    ("x" * 100, "x" * 100),
    ("牌" * 100, "牌" * 100),  # 300 bytes, 100 characters
    ("\n  Hello table \u3000\n", "Hello table"),
    (" two\nlines ", "two\nlines"),
    ("😀" * 100, "😀" * 100),
    ("hi \ud800there\udc80", "hi there"),  # the field takes no lone surrogate
])
def test_a_message_within_the_limit_is_sent_trimmed(quorvan, desk, online, typed, sent):
    online.sign_in(online.bo)
    popup, field, send, _ = chat(quorvan, desk)
    field.text = typed
    tap(send)
    desk.settle()
    assert online.table.chat == [{"user_id": online.bo.user_id, "sender_nickname": "Bo", "message": sent}]
    assert desk.popups() == [] and desk.message == ""


@pytest.mark.parametrize("language, refusal", [
    ("ENG", "Message is too long, please limit to 100 characters."), ("CHN", "消息太长了，请限制在100字以内。")])
def test_a_long_message_is_refused_and_kept_for_editing(quorvan, desk, online, language, refusal):
    quorvan.language = language
    online.sign_in(online.bo)
    popup, field, send, _ = chat(quorvan, desk)
    field.text = "牌" * 101
    tap(send)
    desk.settle()
    assert desk.message == refusal
    assert desk.popups() == [popup] and field.text == "牌" * 101
    assert online.requests_to("/table/chat/t1/") == []
    field.text = "牌" * 100
    send.dispatch("on_release")  # within 2 s of the refused press: dropped
    assert online.table.chat == []
    desk.after(2)
    send.dispatch("on_release")
    desk.settle()
    assert [m["message"] for m in online.table.chat] == ["牌" * 100]


def test_a_pasted_megabyte_is_refused_as_too_long(quorvan, desk, online):
    online.sign_in(online.bo)
    popup, field, send, _ = chat(quorvan, desk)
    field.text = "x" * 1_048_576
    tap(send)
    desk.settle()
    assert desk.message == "Message is too long, please limit to 100 characters."
    assert field.text == "x" * 2000 and online.requests_to("/table/chat/t1/") == []


def test_white_space_only_is_ignored(quorvan, desk, online):
    online.sign_in(online.bo)
    popup, field, send, _ = chat(quorvan, desk)
    field.text = " \n\t "
    tap(send)
    desk.settle()
    assert desk.popups() == [popup] and online.requests_to("/table/chat/t1/") == []


@pytest.mark.parametrize("reply, shown", [
    ({"status": 403, "json": {"ok": False, "error": "You are not at this table."}}, "Failed to send message."),
    ({"status": 200, "json": {"ok": 0}}, "Failed to send message."),
    ({"status": 200, "json": {}}, ""),
])
def test_the_reply_decides_the_line_and_the_popup_closes(quorvan, desk, online, reply, shown):
    online.sign_in(online.bo)
    online.server.script("POST", "/table/chat/t1/", **reply)
    popup, field, send, _ = chat(quorvan, desk)
    field.text = "Wait for me"
    tap(send)
    desk.settle()
    assert desk.popups() == [] and desk.message == shown


def test_chinese_send_failure(quorvan, desk, online):
    quorvan.language = "CHN"
    online.sign_in(online.bo)
    online.server.script("POST", "/table/chat/t1/", status=500, json={})
    _, field, send, _ = chat(quorvan, desk)
    field.text = "你好"
    tap(send)
    desk.settle()
    assert desk.message == "消息发送失败了。"


def test_without_a_nickname_the_sender_is_null(quorvan, desk, online):
    online.sign_in(online.bo)
    del quorvan.params["nickname"]
    _, field, send, _ = chat(quorvan, desk)
    field.text = "Hi"
    tap(send)
    desk.settle()
    assert online.table.chat[0]["sender_nickname"] is None


def test_without_a_table_nothing_is_sent(quorvan, desk, online):
    online.sign_in(online.bo)
    quorvan.table_ws = None
    _, field, send, _ = chat(quorvan, desk)
    field.text = "Hi"
    tap(send)
    desk.settle()
    assert desk.message == "Failed to send message." and not online.requests_to("/table/chat/t1/")


def test_cancel_and_the_timer_send_nothing(quorvan, desk, online):
    online.sign_in(online.bo)
    _, field, _, cancel = chat(quorvan, desk)
    field.text = "never sent"
    tap(cancel)
    desk.settle()
    assert desk.popups() == []
    popup, field, _, _ = chat(quorvan, desk)
    field.text = "typing ..."
    desk.after(29)
    assert desk.popups() == [popup]
    desk.after(1)
    assert desk.popups() == [] and online.table.chat == []


def test_a_non_host_cannot_open_the_mute_popup(quorvan, desk, online):
    online.sign_in(online.bo)
    quorvan.open_mute_popup(None)
    desk.settle()
    assert desk.popups() == []
    assert desk.message == "Only table host can mute other players."
    assert online.requests_to("/table/t1/human_players/") == []
    quorvan.language = "CHN"
    quorvan.open_mute_popup(None)
    assert desk.message == "只有牌桌管理员才能屏蔽其他玩家的消息。"


def mute_popup(quorvan, desk):
    quorvan.open_mute_popup(None)
    popup = only_popup(desk)
    spinner = next(w for w in popup.walk(restrict=True) if type(w).__name__ == "StyledSpinner")
    mute, cancel = buttons_of(popup)[-2:]
    return popup, spinner, mute, cancel


def test_the_host_mutes_the_first_player_without_choosing(quorvan, desk, online):
    online.sign_in(online.ada)
    popup, spinner, mute, cancel = mute_popup(quorvan, desk)
    assert (popup.title, tuple(popup.size_hint), popup.pos_hint) == ("Mute a player", (0.5, 0.4),
                                                                      {"center_x": 0.5, "center_y": 0.7})
    assert (mute.text, cancel.text) == ("Mute", "Cancel")
    assert list(spinner.values) == ["Ada", "Bo", "Cy"] and spinner.text == "Ada"
    tap(mute)
    desk.settle()
    assert online.table.muted == {online.ada.user_id: "Ada"}
    assert desk.popups() == [] and desk.message == ""


def test_the_chosen_player_is_muted_once(quorvan, desk, online):
    online.sign_in(online.ada)
    _, spinner, mute, _ = mute_popup(quorvan, desk)
    spinner.text = "Cy"
    mute.dispatch("on_release")
    mute.dispatch("on_release")
    desk.settle()
    assert online.table.muted == {online.cy.user_id: "Cy"}
    assert len(online.requests_to("/table/t1/mute_player/")) == 1


def test_a_refused_mute_shows_the_servers_text(quorvan, desk, online):
    online.sign_in(online.ada)
    online.server.script("POST", "/table/t1/mute_player/", status=403, json={"error": "Not allowed now."})
    _, _, mute, _ = mute_popup(quorvan, desk)
    tap(mute)
    desk.settle()
    assert desk.popups() == [] and desk.message == "Not allowed now."


@pytest.mark.parametrize("language, reply, shown", [
    ("ENG", {"status": 404, "json": {"ok": False, "error": "Table not found."}}, "Table not found."),
    ("ENG", {"status": 500, "json": {}}, "Not able to locate available players to mute."),
    ("CHN", {"status": 500, "json": {}}, "没法获取可以屏蔽的玩家信息。"),
    ("ENG", {"status": 200, "json": {"ok": True, "players": {}}}, "Not able to locate available players to mute."),
    ("ENG", {"status": 200, "json": {"ok": True}}, "Not able to locate available players to mute."),
])
def test_no_players_to_choose_opens_no_popup(quorvan, desk, online, language, reply, shown):
    quorvan.language = language
    online.sign_in(online.ada)
    online.server.script("GET", "/table/t1/human_players/", **reply)
    quorvan.open_mute_popup(None)
    desk.settle()
    assert desk.popups() == [] and desk.message == shown


@pytest.mark.parametrize("close", ["cancel", "outside", "timer"])
def test_closing_the_mute_popup_sends_nothing(quorvan, desk, online, close):
    online.sign_in(online.ada)
    popup, _, _, cancel = mute_popup(quorvan, desk)
    if close == "cancel":
        tap(cancel)
    elif close == "outside":
        desk.touch_outside()
    else:
        desk.after(29)
        assert desk.popups() == [popup]
        desk.clock.step(1)
    desk.settle()
    assert desk.popups() == [] and online.table.muted == {}


def test_closed_popups_are_collected(quorvan, desk, online):
    online.sign_in(online.ada)

    def chat_popup():
        popup, _, _, cancel = chat(quorvan, desk)
        tap(cancel)
        desk.after(31)
        let_go_of_the_last_text_input()
        return popup

    def muting():
        popup, _, mute, _ = mute_popup(quorvan, desk)
        tap(mute)
        desk.after(31)
        desk.let_animations_end()  # the spinner's list is a scroll view
        return popup

    assert collected(chat_popup)
    assert collected(muting)
