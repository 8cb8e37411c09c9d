"""What a new table screen shows: captions in both languages, which controls take presses by
sign-in state, the status tiles, the message line and the calling row."""
import json

import pytest

from quorvan.own_nicknames import OWN_NICKNAME_IDS, OWN_NICKNAMES

SINGLE_CAPTIONS = {  # widget: its text global
    "called_label": "call_label_text", "trump_label": "trump_label_text", "score_label": "score_label_text",
    "help_button": "help_label_text", "friend_button": "friend_label_text", "new_button": "new_button_text",
    "settings_button": "settings_button_text", "dashboard_button": "dashboard_button_text",
    "language_button": "language_button_text", "load_button": "load_button_text",
    "save_button": "save_button_text", "history_button": "history_button_text", "game_menu": "game_menu_text",
    "assign_button": "assign_button_text", "play_button": "play_button_text", "auto_play_button": "auto_button_text",
}
MULTI_CAPTIONS = {
    "called_label": "call_label_text", "trump_label": "trump_label_text", "score_label": "score_label_text",
    "start_button": "start_button_text", "leave_button": "leave_button_text", "chat_button": "chat_button_text",
    "mute_button": "mute_button_text", "assign_button": "assign_button_text", "play_button": "play_button_text",
}


def texts(quorvan, language):
    path = quorvan.language_file_chn if language == "CHN" else quorvan.language_file_eng
    with open(path, encoding="utf-8") as file:
        return json.load(file)


@pytest.mark.parametrize("language, login, logout", [("ENG", "Sign in", "Sign out"), ("CHN", "登录", "退出登录")])
@pytest.mark.parametrize("signed_in", [False, True])
def test_single_player_captions_and_enabled_controls_by_sign_in(quorvan, build_screen, language, login, logout,
                                                               signed_in):
    root = build_screen("single", signed_in=signed_in, language=language).root
    words = texts(quorvan, language)
    for widget, key in SINGLE_CAPTIONS.items():
        assert getattr(root, widget).text == words[key], widget
    assert root.login_button.text == (logout if signed_in else login)
    enabled = {name for name in ("help_button", "friend_button", "new_button", "settings_button", "dashboard_button",
                                 "language_button", "login_button", "load_button", "save_button", "history_button",
                                 "game_menu") if not getattr(root, name).disabled}
    always = {"help_button", "friend_button", "new_button", "settings_button", "language_button", "login_button",
              "game_menu"}
    assert enabled == (always | {"dashboard_button", "load_button"} if signed_in else always)
    for name in ("help_button", "new_button", "login_button", "load_button", "save_button", "history_button"):
        button = getattr(root, name)
        assert (tuple(button.size_hint), button.font_size) == ((1, 0.45), quorvan.GameScreen.font_size), name
        assert list(button.text_color) == list(quorvan.bn_text_color), name


@pytest.mark.parametrize("language", ["ENG", "CHN"])
def test_multi_player_captions_and_only_mute_refused_at_first(quorvan, build_screen, language):
    root = build_screen("multi", language=language).root
    words = texts(quorvan, language)
    for widget, key in MULTI_CAPTIONS.items():
        assert getattr(root, widget).text == words[key], widget
    assert [getattr(root, n).disabled for n in ("start_button", "leave_button", "chat_button", "mute_button")] == [
        False, False, False, True]
    for name in ("start_button", "leave_button", "chat_button", "mute_button"):
        button = getattr(root, name)
        assert list(button._custom_bg) == list(quorvan.button_color), name
        assert tuple(button.size_hint) == (1, 0.45)
    assert tuple(root.start_box.size_hint) == tuple(root.chat_box.size_hint) == (0.17, 1)


@pytest.mark.parametrize("kind", ["single", "multi"])
def test_status_tiles_are_flat_disabled_and_blank(quorvan, build_screen, kind):
    root = build_screen(kind).root
    for box, caption, tile in (("called_box", "called_label", "called_img"), ("trump_box", "trump_label", "trump_img"),
                               ("score_box", "score_label", "score_label_2")):
        box, caption, tile = getattr(root, box), getattr(root, caption), getattr(root, tile)
        assert box.children == [tile, caption] and box.orientation == "vertical"
        assert tuple(box.size_hint) == (0.1, 1)
        assert tile.disabled and tile.flat_bg and list(tile.flat_disabled_color) == [0.9, 0.9, 0.9, 0.9]
        assert list(caption.color) == list(quorvan.bn_text_color)
        assert tuple(caption.size_hint) == tuple(tile.size_hint) == (1, 0.5)
    assert root.called_img.image_source == root.trump_img.image_source == quorvan.EMPTY_IMAGE
    assert root.score_label_2.text == "" and list(root.score_label_2.text_color) == [0.9, 0.1, 0.1, 1]


@pytest.mark.parametrize("update_notice, bonus, shown", [
    ("", "", ""),
    ("Cannot connect to server.", "You earned a login bonus.", "Cannot connect to server."),
    ("", "You earned a login bonus.", "You earned a login bonus."),
])
@pytest.mark.parametrize("kind", ["single", "multi"])
def test_the_message_line_starts_with_the_update_notice_else_the_bonus(quorvan, build_screen, kind, update_notice,
                                                                        bonus, shown):
    quorvan.app_version_msg, quorvan.exp_award_msg = update_notice, bonus
    root = build_screen(kind).root
    label = root.message_label
    assert label.text == shown
    assert label.bold and list(label.color) == list(quorvan.window_text_color)
    assert root.message_bar.children[::-1][1] is label and tuple(label.size_hint) == (0.4, 1)
    assert [tuple(c.size_hint) for c in root.message_bar.children[::-1]] == [(0.3, 1), (0.4, 1), (0.3, 1)]


@pytest.mark.parametrize("kind, cols, centre_x, call_width, play_width", [
    ("single", 9, 0.45, 0.1, 0.15),
    ("multi", 8, 0.5, 0.125, 0.2),
])
@pytest.mark.parametrize("device, row_width", [("desktop", 0.5), ("tablet", 0.5), ("phone", 0.4)])
def test_calling_row_by_screen_and_device(quorvan, build_screen, kind, cols, centre_x, call_width, play_width,
                                          device, row_width):
    quorvan.DEVICE_TYPE = device
    root = build_screen(kind).root
    row = root.calling_layout
    assert (row.cols, row.rows, tuple(row.size_hint), row.pos_hint) == (cols, 1, (row_width, 0.08),
                                                                       {"center_x": centre_x, "y": 0.215})
    controls = [root.assign_button, root.play_button] + ([root.auto_play_button] if kind == "single" else [])
    assert list(reversed(row.children)) == root.calling_buttons + controls
    icons = ["spade.png", "heart.png", "club.png", "diamond.png", "BJ2.png", "RJ2.png"]
    for button, icon in zip(root.calling_buttons, icons, strict=True):
        assert button.image_source.endswith("/cards/" + icon) and button.text == ""
        assert tuple(button.size_hint) == (call_width, 1) and button.flat_bg
    assert tuple(root.play_button.size_hint) == (play_width, 1)
    assert tuple(root.assign_button.size_hint) == (0.15, 1)
    assert all(control.disabled for control in root.calling_buttons + controls)
    for control in controls:
        assert list(control.text_color) == list(quorvan.bn_text_color)
    custom = [control._custom_bg for control in (root.assign_button, root.play_button)]
    assert custom == ([None, None] if kind == "single" else [list(quorvan.button_color)] * 2)


@pytest.mark.parametrize("nickname, shown", OWN_NICKNAMES, ids=OWN_NICKNAME_IDS)
@pytest.mark.parametrize("kind", ["single", "multi"])
def test_a_new_table_draws_the_own_nickname_as_other_players_names_are(quorvan, build_screen, monkeypatch, nickname,
                                                                       shown, kind):
    monkeypatch.setitem(quorvan.params, "nickname", nickname)
    assert build_screen(kind).root.player0_nickname_label.text == shown
