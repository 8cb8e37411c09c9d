"""The dashboard's feedback form: its prefilled texts, the empty checks, what is sent, and the
verdict on the message line."""
import pytest

from quorvan.dashboard.helpers import button, dashboard_of, popup_titled, press, watch_closing
from support.http_standin import unused_port


def open_form(quorvan, player, desk, nickname=None):
    if nickname is not None:
        player.account.nickname = nickname
    dashboard = player.open_dashboard()
    closed = watch_closing(dashboard)
    press(button(dashboard, "反馈意见" if quorvan.language == "CHN" else "Feedback"))
    assert closed
    desk.settle()
    form = popup_titled(desk, "反馈意见" if quorvan.language == "CHN" else "Send Feedback")
    subject, message = [w for w in form.walk() if isinstance(w, quorvan.RoundedInput)]
    return form, subject, message


@pytest.mark.parametrize("language, nickname, subject, message, buttons", [
    ("ENG", "Ada", "Feedback from Ada", "Hello! I have some feedback regarding the Quorvan poker card game.\n",
     ("Confirm", "Cancel")),
    ("ENG", "", "Feedback from ", "Hello! I have some feedback regarding the Quorvan poker card game.\n",
     ("Confirm", "Cancel")),
    ("CHN", "Ada", "来自Ada的反馈", "您好！我对岚樽扑克牌游戏有一些反馈意见。\n", ("确定", "取消")),
])
def test_the_form_opens_prefilled_in_place_of_the_dashboard(quorvan, player, desk, language, nickname, subject,
                                                            message, buttons):
    quorvan.language = language
    form, subject_input, message_input = open_form(quorvan, player, desk, nickname)
    assert dashboard_of(desk) is None
    assert (subject_input.text, message_input.text) == (subject, message)
    assert (subject_input.multiline, message_input.multiline) == (False, True)
    for text in buttons:
        button(form, text)
    assert form.pos_hint == {"center_x": 0.5, "center_y": 0.65}


@pytest.mark.parametrize("device, size", [("phone", (0.4, 0.8)), ("tablet", (0.4, 0.6))])
def test_the_form_size_by_device(quorvan, player, desk, device, size):
    quorvan.DEVICE_TYPE = device
    form, _, _ = open_form(quorvan, player, desk)
    assert tuple(form.size_hint) == size


@pytest.mark.parametrize("subject, message", [("   ", "Good game"), ("Bug", " \n\t "), ("", "")])
def test_an_empty_field_is_refused_and_the_form_stays(quorvan, player, desk, requests_to, subject, message):
    form, subject_input, message_input = open_form(quorvan, player, desk)
    subject_input.text, message_input.text = subject, message
    press(button(form, "Confirm"))
    desk.settle()
    assert desk.message == "Subject and message cannot be empty."
    assert popup_titled(desk, "Send Feedback") is form and requests_to("/feedback/") == []
    assert (subject_input.text, message_input.text) == (subject, message)


def test_the_prefilled_texts_are_sent_stripped_and_thanked_for(quorvan, player, desk, site_server, requests_to):
    quorvan.preferred_language = "en"
    form, _, _ = open_form(quorvan, player, desk, nickname="")
    confirm = button(form, "Confirm")
    press(confirm)
    press(confirm)
    desk.settle()
    assert len(requests_to("/feedback/")) == 1
    [sent] = [f for f in site_server.world.feedback if f["user_id"] == player.account.user_id]
    assert sent == {"user_id": player.account.user_id, "language": "en", "subject": "Feedback from",
                    "message": "Hello! I have some feedback regarding the Quorvan poker card game.",
                    "app_ver": quorvan.APP_VERSION, "platform": quorvan.PLAT_FORM}
    assert desk.message == "Thank you for your feedback! "
    assert popup_titled(desk, "Send Feedback") is None


def test_typed_or_pasted_texts_are_sent_without_lone_surrogates_and_within_the_fields_cap(quorvan, player, desk,
                                                                                          site_server):
    form, subject_input, message_input = open_form(quorvan, player, desk)
    subject_input.text = "Bug \ud800report"
    message_input.text = "\udc80" + "x" * 1_048_576
    press(button(form, "Confirm"))
    desk.settle()
    [sent] = [f for f in site_server.world.feedback if f["user_id"] == player.account.user_id]
    assert (sent["subject"], sent["message"]) == ("Bug report", "x" * 2000)


@pytest.mark.parametrize("answer", ["refused", "offline"])
def test_a_failed_sending_shows_the_failure_and_closes_the_form(quorvan, player, desk, site_server, answer):
    form, _, _ = open_form(quorvan, player, desk)
    if answer == "refused":
        site_server.script("POST", "/feedback/", status=400, json={"ok": False, "error": "no"})
    else:
        quorvan.api_client.base_url = f"http://127.0.0.1:{unused_port()}/api"
    press(button(form, "Confirm"))
    desk.settle()
    assert desk.message == "Feedback submission failed. "
    assert popup_titled(desk, "Send Feedback") is None


def test_cancel_sends_nothing(quorvan, player, desk, requests_to):
    form, _, _ = open_form(quorvan, player, desk)
    press(button(form, "Cancel"))
    desk.settle()
    assert popup_titled(desk, "Send Feedback") is None and requests_to("/feedback/") == []


# Control characters reach no server: a NUL alone makes a store that refuses it answer with a
# failure. The subject is one line; the message keeps its lines as typed, a CR LF one break.
@pytest.mark.parametrize("typed_subject, typed_message, subject, message", [
    ("Bug\x00 re\x01port\x1b[31m\x7f", "Seen\x00 at\x1b[0m start\x9b", "Bug report[31m", "Seen at[0m start"),
    ("Bug\r\nreport", "one\r\ntwo\rthree\nfour\u2028five\u2029six\x85seven", "Bug report",
     "one\ntwo\nthree\nfour\nfive\nsix\nseven"),
    ("Tab\there\u2028", "\tindented\x0b\x0cend\r\n", "Tab here", "indented\n\nend"),
    ("تقرير خطأ", "שלום\nمرحبا", "تقرير خطأ", "שלום\nمرحبا"),
], ids=["controls", "line breaks", "tabs and page breaks", "right to left"])
def test_typed_texts_are_sent_without_control_characters(quorvan, player, desk, site_server, typed_subject,
                                                         typed_message, subject, message):
    form, subject_input, message_input = open_form(quorvan, player, desk)
    subject_input.text, message_input.text = typed_subject, typed_message
    press(button(form, "Confirm"))
    desk.settle()
    [sent] = [f for f in site_server.world.feedback if f["user_id"] == player.account.user_id]
    assert (sent["subject"], sent["message"]) == (subject, message)
    assert desk.message == "Thank you for your feedback! "
