"""The dashboard's password button: the change form with its checks and the server's answers,
and the mailed link for an account without a password of its own."""
import json
import logging

import pytest

from quorvan.dashboard.helpers import (button, dashboard_of, fill, open_password_form, popup_titled, press,
                                       watch_closing)
from quorvan.popup_desk import texts_of
from support.http_standin import Reply, unused_port

PASSWORD = "correct horse"


def test_the_form_replaces_the_dashboard(quorvan, player, desk):
    form, entries, error_line = open_password_form(quorvan, player, desk)
    assert dashboard_of(desk) is None and len(entries) == 3 and error_line.text == ""
    assert {"Current:", "New:", "Confirm:", "Confirm", "Close"} <= set(texts_of(form))
    assert (tuple(form.size_hint), form.pos_hint) == ((0.5, 0.55), {"center_x": 0.5, "center_y": 0.65})
    press(button(form, "Close"))
    desk.settle()
    assert desk.popups() == []


def test_the_form_on_a_phone_in_chinese(quorvan, player, desk):
    quorvan.DEVICE_TYPE, quorvan.language = "phone", "CHN"
    form, _, _ = open_password_form(quorvan, player, desk)
    assert tuple(form.size_hint) == (0.5, 0.8)
    assert {"当前密码", "新密码", "确认密码", "确定", "关闭"} <= set(texts_of(form))


@pytest.mark.parametrize("language, signed_in, typed, error", [
    ("ENG", False, (PASSWORD, "new horse 1", "new horse 1"),
     "You have been logged out. \nPlease log in again to use this feature."),
    ("ENG", True, ("  ", "new horse 1", "new horse 1"), "All fields are required."),
    ("ENG", True, (PASSWORD, "", "new horse 1"), "All fields are required."),
    ("ENG", True, (PASSWORD, "new horse 1", "\t"), "All fields are required."),
    ("ENG", True, (PASSWORD, "new horse 1", "new horse 2"), "New password and confirmation do not match."),
    ("ENG", True, (PASSWORD, "new horse 1 ", "new horse 1"), "New password and confirmation do not match."),
    ("CHN", False, ("", "", ""), "您已登出，重新登录后才能用此功能。"),
    ("CHN", True, ("", "", ""), "所有字段均不能为空。"),
    ("CHN", True, (PASSWORD, "a", "b"), "新密码和确认密码不匹配。"),
])
def test_a_failed_check_sends_nothing(quorvan, player, desk, requests_to, language, signed_in, typed, error):
    quorvan.language = language
    form, entries, error_line = open_password_form(quorvan, player, desk)
    fill(entries, *typed)
    quorvan.IS_LOGGED_IN = signed_in
    press(button(form, "确定" if language == "CHN" else "Confirm"))
    assert error_line.text == error
    assert requests_to("/auth/change_password_app/") == []
    assert popup_titled(desk, form.title) is form and [e.text for e in entries] == list(typed)


def test_a_change_is_sent_stripped_and_ends_signed_out(quorvan, player, desk, requests_to):
    form, entries, _ = open_password_form(quorvan, player, desk)
    fill(entries, f" {PASSWORD} ", " new horse 1", " new horse 1")
    confirm = button(form, "Confirm")
    press(confirm)
    press(confirm)  # while the first is on its way: nothing more is sent
    desk.settle()
    [request] = requests_to("/auth/change_password_app/")
    assert request.json() == {"current_password": PASSWORD, "new_password": "new horse 1",
                              "confirm_password": "new horse 1"}
    assert player.account.password == "new horse 1"
    assert player.sign_outs == [(confirm, False)]
    assert desk.message == "Password changed successfully. Please log in again."
    assert desk.popups() == []


GENERIC = "Password change failed. Please try again later."


@pytest.mark.parametrize("reply, error", [
    (None, "The current password is not correct."),
    (Reply(status=400, json={"ok": False, "error": {"non_field_errors": ["first", "second"]}}), "first"),
    (Reply(status=400, json={"ok": False, "error": {"non_field_errors": []}}), GENERIC),
    (Reply(status=400, json={"ok": False, "error": {"new_password": ["Too short."]}}), GENERIC),
    (Reply(status=500, body=b"<html>Server Error</html>", headers={"Content-Type": "text/html"}), GENERIC),
    (Reply(status=200, json=["message"]), GENERIC),
    (Reply(status=200, json={"ok": True}), GENERIC),
    (Reply(status=200, json={"ok": True, "message": ""}), GENERIC),
])
def test_a_refusal_shows_its_text_and_keeps_the_form(quorvan, player, desk, site_server, reply, error):
    if reply is not None:
        site_server.script("POST", "/auth/change_password_app/", reply)
    form, entries, error_line = open_password_form(quorvan, player, desk)
    fill(entries, "wrong horse", "new horse 1", "new horse 1")
    press(button(form, "Confirm"))
    desk.settle()
    assert error_line.text == error and not error_line.markup
    assert player.sign_outs == [] and popup_titled(desk, "Change Password") is form
    assert [e.text for e in entries] == ["wrong horse", "new horse 1", "new horse 1"]


def test_offline_shows_the_clients_connection_text(quorvan, player, desk):
    form, entries, error_line = open_password_form(quorvan, player, desk)
    quorvan.api_client.base_url = f"http://127.0.0.1:{unused_port()}/api"
    fill(entries, PASSWORD, "new horse 1", "new horse 1")
    press(button(form, "Confirm"))
    desk.settle()
    assert error_line.text == quorvan.api_client.get_localized_message("connection_error")
    assert popup_titled(desk, "Change Password") is form


@pytest.fixture
def without_password(quorvan, player):
    player.account.password = ""
    quorvan.preferred_language = "zh-hans"
    return player


def set_password_button(dashboard):
    return button(dashboard, "Set Password")


def test_a_set_password_link_is_mailed_and_the_player_signed_out(quorvan, without_password, desk, site_server,
                                                                 requests_to):
    mailed = len(site_server.world.password_reset_mails)
    dashboard = without_password.open_dashboard()
    closed = watch_closing(dashboard)
    pressed = set_password_button(dashboard)
    press(pressed)
    desk.settle()
    [request] = requests_to("/auth/password-reset/", api=False)
    assert json.loads(request.body) == {"email": "ada@example.com", "language": "zh-hans"}
    assert "authorization" not in request.headers
    assert site_server.world.password_reset_mails[mailed:] == [("ada@example.com", "zh-hans")]
    assert closed and without_password.sign_outs == [(pressed, False)]
    assert popup_titled(desk, "Change Password") is None
    desk.after(0.1)
    [notice] = [p for p in desk.popups() if p.title == "Set Password"]
    assert texts_of(notice.content)[0] == ("A link to set your password has been sent to your email. \n"
                                           "Please set and log in with your new password.")


def test_a_refused_set_password_request_keeps_the_dashboard(quorvan, without_password, desk, site_server):
    quorvan.language = "CHN"
    site_server.http.script("POST", "/auth/password-reset/", status=500, body=b"down")
    dashboard = without_password.open_dashboard()
    press(button(dashboard, "设置密码"))
    desk.after(0.1)
    [notice] = [p for p in desk.popups() if p.title == "设置密码"]
    assert texts_of(notice.content)[0] == "暂时无法发送设置密码的邮件。请稍后再试。"
    assert dashboard_of(desk) is dashboard and without_password.sign_outs == []


def test_an_unreachable_site_is_only_logged(quorvan, without_password, desk, caplog):
    dashboard = without_password.open_dashboard()
    quorvan.SITE_BASE_URL = f"http://127.0.0.1:{unused_port()}"
    with caplog.at_level(logging.INFO, logger="quorvan"):
        press(set_password_button(dashboard))
    desk.after(0.5)
    assert desk.popups() == [dashboard] and without_password.sign_outs == []
    messages = [r.getMessage() for r in caplog.records if r.name == "quorvan"]
    assert "Changing password for : ada@example.com" in messages
    assert any(m.startswith("Error:") for m in messages)


def test_any_method_but_oauth_opens_the_form(quorvan, player, desk, requests_to):
    quorvan.update_local_params = lambda profile, client: setattr(quorvan, "LOGGED_IN_METHOD", "")
    form, _, _ = open_password_form(quorvan, player, desk)
    assert form is not None and requests_to("/auth/password-reset/", api=False) == []
