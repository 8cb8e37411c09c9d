"""The dashboard's avatar upload, and that a closed dashboard and its forms are collected."""
import os

import pytest

from quorvan.dashboard.helpers import button, dashboard_of, press
from support.kivy_env import collected, let_go_of_the_last_text_input


def open_picker(quorvan, player, desk):
    dashboard = player.open_dashboard()
    press(button(dashboard, "上传头像" if quorvan.language == "CHN" else "Upload Avatar"))
    desk.settle()
    [picker] = [p for p in desk.popups() if isinstance(p, quorvan.AvatarPicker)]
    return dashboard, picker


def avatar_file(quorvan):
    return os.path.join(quorvan.must_find(quorvan.avatar_path), quorvan.avatar_files_default[1])


@pytest.mark.parametrize("language, title", [("ENG", "Select Image File"), ("CHN", "选择图片文件")])
def test_the_picker_opens_in_the_avatars_folder(quorvan, player, desk, language, title):
    quorvan.language = language
    dashboard, picker = open_picker(quorvan, player, desk)
    assert (picker.title, tuple(picker.size_hint)) == (title, (0.6, 0.8))
    assert os.path.samefile(picker.current_path, quorvan.must_find(quorvan.avatar_path))
    assert dashboard_of(desk) is dashboard


def test_a_chosen_file_shows_at_once_and_goes_to_the_upload_once(quorvan, player, desk):
    dashboard, picker = open_picker(quorvan, player, desk)
    [dashboard_avatar] = [w for w in dashboard.walk() if isinstance(w, quorvan.RobustImage)]
    chosen = avatar_file(quorvan)
    picker.dispatch("on_choose", chosen)
    picker.dispatch("on_choose", chosen)
    assert player.avatar_uploads == [chosen]
    assert dashboard_avatar.source == chosen and desk.table.player0_img.source == chosen
    desk.settle()
    assert desk.popups() == [dashboard]


def test_cancelling_the_picker_changes_nothing(quorvan, player, desk):
    dashboard, picker = open_picker(quorvan, player, desk)
    [dashboard_avatar] = [w for w in dashboard.walk() if isinstance(w, quorvan.RobustImage)]
    before = dashboard_avatar.source
    picker.dismiss()
    desk.settle()
    assert player.avatar_uploads == [] and dashboard_avatar.source == before and desk.popups() == [dashboard]


def test_a_missing_avatars_folder_is_reported(quorvan, player, desk):
    quorvan.avatar_path = "no_such_folder"
    dashboard = player.open_dashboard()
    press(button(dashboard, "Upload Avatar"))
    desk.settle()
    assert desk.popups() == [dashboard] and desk.message == "Something went wrong. Please try again."


def close_everything(desk):
    for popup in desk.popups():
        popup.dismiss()
    desk.settle()


@pytest.mark.parametrize("opened", [None, "Upload Avatar", "Delete", "Feedback", "Change Password"])
def test_a_closed_dashboard_and_its_forms_are_collected(quorvan, player, desk, opened):
    def used_and_closed():
        dashboard = player.open_dashboard()
        if opened is None:
            press(button(dashboard, "Close"))
            desk.settle()
            return dashboard
        press(button(dashboard, opened))
        desk.settle()
        [form] = [p for p in desk.popups() if p is not dashboard]
        close_everything(desk)
        desk.after(5)  # past every debounce interval
        let_go_of_the_last_text_input()
        return form

    assert collected(used_and_closed)
