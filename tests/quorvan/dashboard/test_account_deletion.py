"""Deleting the account from the dashboard: the confirmation popup, the reason's code, and the
sign-out that comes only once the server has deleted the account."""
import pytest

from quorvan.dashboard.helpers import button, dashboard_of, popup_titled, press, wait_until, watch_closing
from quorvan.popup_desk import texts_of
from support.http_standin import Reply
from support.kivy_env import step_until


def open_confirmation(quorvan, player, desk):
    dashboard = player.open_dashboard()
    press(button(dashboard, "删除账号" if quorvan.language == "CHN" else "Delete"))
    desk.settle()
    return dashboard, popup_titled(desk, "删除账号" if quorvan.language == "CHN" else "Delete account")


def spinner_of(quorvan, popup):
    [spinner] = [w for w in popup.walk() if isinstance(w, quorvan.StyledSpinner)]
    return spinner


def settled(desk):
    return desk.message != "Deleting account..."


@pytest.mark.parametrize("language, choice, code", [
    ("ENG", None, "no_reason"),
    ("ENG", "Privacy concerns", "privacy_concern"),
    ("ENG", "Lack of features", "lack_features"),
    ("CHN", "太贵了", "too_expensive"),
    ("ENG", "太贵了", "no_reason"),
])
def test_the_chosen_reason_is_sent_as_its_code(quorvan, player, desk, site_server, language, choice, code):
    quorvan.language = language
    quorvan.preferred_language = "zh-hans"
    _, confirmation = open_confirmation(quorvan, player, desk)
    spinner = spinner_of(quorvan, confirmation)
    assert spinner.text == ("未填写" if language == "CHN" else "No reason")
    if choice is not None:
        spinner.text = choice
    press(button(confirmation, "确定" if language == "CHN" else "Confirm"))
    wait_until(desk, lambda: player.sign_outs)
    [sent] = [c for c in site_server.world.cancellations if c["user_id"] == player.account.user_id]
    assert sent == {"user_id": player.account.user_id, "reason": code, "platform": quorvan.PLAT_FORM,
                    "app_version": quorvan.APP_VERSION, "locale": "zh-hans"}


def test_a_deleted_account_signs_out_once_the_server_has_answered(quorvan, player, desk, site_server, requests_to):
    site_server.script("POST", "/account/cancel/", Reply(json={"message": "Account deleted."}, delay=0.4))
    dashboard, confirmation = open_confirmation(quorvan, player, desk)
    dashboard_closed, confirmation_closed = watch_closing(dashboard), watch_closing(confirmation)
    confirm = button(confirmation, "Confirm")
    press(confirm)
    assert dashboard_closed and confirmation_closed
    assert desk.message == "Deleting account..."
    step_until(desk.clock, lambda: requests_to("/account/cancel/"))  # its answer still on its way
    assert quorvan.IS_LOGGED_IN and player.sign_outs == []
    [request] = requests_to("/account/cancel/")
    assert request.headers["authorization"] == "Bearer " + quorvan.token_manager.access_token
    wait_until(desk, lambda: settled(desk))
    desk.settle()  # the sign-out runs on a worker, the line comes after it
    assert player.sign_outs == [(confirm, True)]
    assert desk.message == "Account deleted..."


def test_the_account_is_gone_and_the_real_sign_out_leaves_nothing_of_it(quorvan, player, desk, site_server):
    quorvan.on_logout_success = player.real_sign_out
    quorvan.player_records["total_winning_rounds"] = 9
    _, confirmation = open_confirmation(quorvan, player, desk)
    press(button(confirmation, "Confirm"))
    wait_until(desk, lambda: settled(desk))
    assert player.account.user_id not in site_server.world.accounts
    assert not quorvan.IS_LOGGED_IN and quorvan.token_manager.access_token == ""
    assert quorvan.player_records == quorvan.player_records_default
    assert desk.message == "Account deleted..."


@pytest.mark.parametrize("language, reply, line", [
    ("ENG", Reply(status=500, json={"detail": "down"}), "Failed to delete the account. Please try again later."),
    ("CHN", Reply(status=403, json={"detail": "no"}), "删除账号失败，请稍后再试。"),
    ("ENG", Reply(drop=True), "Failed to delete the account. Please try again later."),
])
def test_a_failed_deletion_keeps_the_player_signed_in(quorvan, player, desk, site_server, language, reply, line):
    quorvan.language = language
    site_server.script("POST", "/account/cancel/", reply)
    _, confirmation = open_confirmation(quorvan, player, desk)
    press(button(confirmation, "确定" if language == "CHN" else "Confirm"))
    wait_until(desk, lambda: desk.message not in ("Deleting account...", "正在删除账号..."))
    assert desk.message == line
    assert quorvan.IS_LOGGED_IN and player.sign_outs == []
    assert player.account.user_id in site_server.world.accounts


def test_a_player_signed_out_meanwhile_is_not_signed_out_again(quorvan, player, desk, site_server):
    site_server.script("POST", "/account/cancel/", Reply(json={"message": "Account deleted."}, delay=0.3))
    _, confirmation = open_confirmation(quorvan, player, desk)
    press(button(confirmation, "Confirm"))
    quorvan.IS_LOGGED_IN = False
    wait_until(desk, lambda: settled(desk))
    assert player.sign_outs == [] and desk.message == "Account deleted..."


def test_cancel_sends_nothing_and_the_dashboard_stays(quorvan, player, desk, requests_to):
    dashboard, confirmation = open_confirmation(quorvan, player, desk)
    press(button(confirmation, "Cancel"))
    desk.after(3)
    assert requests_to("/account/cancel/") == [] and dashboard_of(desk) is dashboard
    assert popup_titled(desk, "Delete account") is None


def test_a_second_confirm_within_two_seconds_sends_once(quorvan, player, desk, requests_to):
    _, confirmation = open_confirmation(quorvan, player, desk)
    confirm = button(confirmation, "Confirm")
    press(confirm)
    press(confirm)
    wait_until(desk, lambda: settled(desk))
    assert len(requests_to("/account/cancel/")) == 1


def test_the_confirmation_in_chinese(quorvan, player, desk):
    quorvan.language = "CHN"
    _, confirmation = open_confirmation(quorvan, player, desk)
    texts = texts_of(confirmation)
    assert "你确定要删除账号吗？\n删除后将丢失所有数据。\n请选择一个原因:" in texts
    assert {"确定", "取消"} <= set(texts)
    assert spinner_of(quorvan, confirmation).values == ["未填写", "不感兴趣", "界面乏味", "功能不足", "性能较差", "太贵了",
                                                         "隐私担忧", "其他原因"]


@pytest.mark.parametrize("device, size", [("phone", (0.5, 0.7)), ("desktop", (0.5, 0.5))])
def test_the_confirmation_size_and_place(quorvan, player, desk, device, size):
    quorvan.DEVICE_TYPE = device
    _, confirmation = open_confirmation(quorvan, player, desk)
    assert (tuple(confirmation.size_hint), confirmation.pos_hint) == (size, {"center_x": 0.5, "center_y": 0.675})
