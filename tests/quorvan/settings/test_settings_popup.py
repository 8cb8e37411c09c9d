"""The settings popup: its texts and sizes, the switches, the audio device, the privacy options,
the theme selectors, closing without Apply, and one opening's widgets freed after it closes."""
import types

import pytest

ENGLISH = {"title": "Game Settings",
           "labels": ["Nickname", "Color Theme", "Game Music", "Sound Effects", "Avatar"],
           "buttons": ["Music", "Default Settings", "Privacy Settings", "Apply Settings", "Close"],
           "seat_text": "Player ", "seats": ["Yourself", "Player 1", "Player 2", "Player 3"]}
CHINESE = {"title": "游戏设置",
           "labels": ["玩家昵称", "颜色主题", "背景音乐", "游戏音效", "选择头像"],
           "buttons": ["选择音乐", "默认设置", "隐私设置", "保存设置", "关闭"],
           "seat_text": "玩家", "seats": ["你自己", "玩家 1", "玩家 2", "玩家 3"]}


@pytest.mark.parametrize("language, texts", [("ENG", ENGLISH), ("CHN", CHINESE)])
def test_the_texts_follow_the_language_at_opening(quorvan, settings, language, texts):
    quorvan.language = language
    view = settings.open()
    assert view.popup.title == texts["title"]
    assert view.labels == texts["labels"]
    assert list(view.buttons) == texts["buttons"]
    assert (view.seats.text, view.seats.values) == (texts["seat_text"], texts["seats"])
    assert (view.main_theme.values, view.button_theme.values) == (
        ["Dark", "Light"], ["Default", "Morning", "Noon", "Afternoon", "Evening", "Night"])


@pytest.mark.parametrize("device, size", [("phone", [0.5, 1.0]), ("tablet", [0.4, 0.7]), ("desktop", [0.4, 0.7])])
def test_a_phone_gives_the_popup_the_full_height(quorvan, settings, device, size):
    quorvan.DEVICE_TYPE = device
    assert list(settings.open().popup.size_hint) == size


def test_the_fields_start_on_the_stored_name_and_the_themes_in_force(quorvan, settings):
    quorvan.params["nickname"] = "小明"
    quorvan.theme_main, quorvan.background_theme = "Light", "Noon"
    view = settings.open()
    assert (view.name_input.text, view.main_theme.text, view.button_theme.text) == ("小明", "Light", "Noon")


@pytest.mark.parametrize("stored, no_audio, flags, shown", [
    ({"music_on": True, "sound_effect_on": True}, False, (True, True), (True, True)),
    ({"music_on": False, "sound_effect_on": True}, False, (False, True), (False, True)),
    ({}, False, (False, False), (False, False)),
    ({"music_on": True, "sound_effect_on": True}, True, (True, True), (False, False)),
])
def test_the_switches_start_from_the_record_unless_there_is_no_audio_device(
        quorvan, settings, monkeypatch, stored, no_audio, flags, shown):
    for key in ("music_on", "sound_effect_on"):
        quorvan.params.pop(key, None)
    quorvan.params.update(stored)
    quorvan.music_on, quorvan.sound_effect_on = (not flags[0]), (not flags[1])
    quorvan.selected_music = "/picked/before.ogg"
    monkeypatch.setattr(quorvan, "NO_AUDIO_DRIVER", no_audio)
    view = settings.open()
    assert quorvan.selected_music is None
    assert (quorvan.music_on, quorvan.sound_effect_on) == flags
    assert (view.music_switch.active, view.sound_switch.active) == shown
    disabled = (view.music_switch.disabled, view.sound_switch.disabled, view.button("Music").disabled)
    assert disabled == ((True,) * 3 if no_audio else (False,) * 3)


def test_a_switch_flips_once_per_second_and_touches_nothing_else(quorvan, desk, settings, audio):
    quorvan.params.update(music_on=False, sound_effect_on=False)
    view = settings.open()
    view.press(view.music_switch)
    view.press(view.music_switch)
    assert view.music_switch.active is True
    desk.after(1)
    view.press(view.sound_switch)
    assert view.sound_switch.active is True
    assert (quorvan.music_on, quorvan.sound_effect_on, audio.events) == (False, False, [])
    assert quorvan.params["music_on"] is False


@pytest.mark.parametrize("how", ["close", "outside"])
def test_closing_without_apply_keeps_what_is_stored(quorvan, desk, settings, audio, how):
    from support.kivy_env import tap
    quorvan.params.update(music_on=True, sound_effect_on=True)
    view = settings.open()
    view.press(view.music_switch)
    view.name_input.text = "Someone else"
    if how == "close":
        view.press(view.button("Close"))
    else:
        tap(desk.table.player0_img)  # a touch outside the popup
        desk.settle()
    assert not view.is_open
    assert (quorvan.params["music_on"], quorvan.params["nickname"], audio.events) == (True, "Player", [])
    again = settings.open()
    assert again.music_switch.active is True and again.name_input.text == "Player"


def test_privacy_settings_is_shown_but_off_on_desktop(quorvan, settings):
    button = settings.open().button("Privacy Settings")
    assert button.disabled


def test_privacy_settings_on_android_opens_the_form_and_closes_the_popup(quorvan, settings, on_android, monkeypatch):
    import kivy.utils

    from QuorvCode import adgate
    calls = []
    on_android.classes["org.quorvan.ads.AdGate"] = types.SimpleNamespace(
        showPrivacyOptionsForm=lambda: calls.append("showPrivacyOptionsForm"))
    monkeypatch.setattr(kivy.utils, "platform", "android")
    monkeypatch.setattr(quorvan, "AdMob", adgate.QuorvanAdMobBridge, raising=False)
    view = settings.open()
    view.press(view.button("Privacy Settings"))
    assert calls == ["showPrivacyOptionsForm"] and not view.is_open


def test_the_theme_selectors_act_at_once_and_the_last_pick_wins(quorvan, desk, settings):
    view = settings.open()
    view.button_theme.text = "Night"
    view.button_theme.text = "Evening"  # within the selector's 2 seconds
    assert quorvan.background_theme == "Night"
    desk.after(2)
    assert quorvan.background_theme == "Evening"
    assert quorvan.params["background_theme"] != "Evening"  # stored only by Apply
    view.main_theme.text = "Light"
    assert quorvan.theme_main == "Light"


def test_a_closed_popup_with_its_avatar_popup_and_chooser_opened_is_freed(quorvan, desk, settings, audio,
                                                                          closed_dialog_collected):
    def one_opening():
        view = settings.open()
        view.seats.text = view.seats.values[1]
        desk.settle()
        desk.popups()[0].dismiss(animation=False)
        view.press(view.button("Music"))
        for popup in desk.popups():
            popup.dismiss(animation=False)
        for _ in range(3):
            desk.after(1)  # the lists' scroll bars fade out
        return view.popup
    assert closed_dialog_collected(one_opening)
