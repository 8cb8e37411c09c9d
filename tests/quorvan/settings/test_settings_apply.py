"""Apply Settings and Default Settings: the sounds they start and stop, the music file they
take, what they store and send, and a record that cannot be written."""
import json
import logging
import os
import shutil

import pytest


def stored():
    from QuorvCode import savedata
    with open(savedata.params_path(), encoding="utf-8") as file:
        return json.load(file)


@pytest.fixture
def song(quorvan, tmp_path):
    """song(name): a copy of the built-in music under another folder, as a player would pick it."""
    def copy(name):
        path = tmp_path / name
        shutil.copy(quorvan.must_find(quorvan.music_file), path)
        return str(path)
    return copy


@pytest.fixture
def current_music(quorvan):
    return os.path.realpath(quorvan.must_find(quorvan.music_file))


@pytest.mark.parametrize("pick, music_was_on, switch_on, expected", [
    ("same", True, True, []),
    ("same", False, True, [("play", "old-music")]),
    ("same", True, False, [("stop", "old-music")]),
    ("another", True, True, [("stop", "old-music"), ("load", "NEW"), ("play", "NEW")]),
    ("another", False, False, [("stop", "old-music"), ("load", "NEW")]),
    ("another", False, True, [("stop", "old-music"), ("load", "NEW"), ("play", "NEW")]),
    ("another", True, False, [("stop", "old-music"), ("load", "NEW"), ("play", "NEW"), ("stop", "NEW")]),
    ("same name", True, True, [("stop", "old-music"), ("load", "NEW"), ("play", "NEW")]),
    (None, False, False, []),
])
def test_the_music_follows_the_pick_and_the_switch(quorvan, settings, audio, song, current_music, pick, music_was_on,
                                                    switch_on, expected):
    quorvan.params["music_on"] = music_was_on
    view = settings.open()
    if view.music_switch.active != switch_on:
        view.press(view.music_switch)
    picked = {"same": current_music, "another": song("calm.ogg"), "same name": song("bg_music.ogg"), None: None}[pick]
    quorvan.selected_music = picked
    before = quorvan.music_file
    view.press(view.button("Apply Settings"))
    events = [(what, "NEW" if path == picked else path) for what, path in audio.events]
    assert events == expected
    assert (quorvan.music_on, quorvan.params["music_on"], stored()["music_on"]) == (switch_on,) * 3
    changed = pick in ("another", "same name")
    assert quorvan.music_file == (picked if changed else before)
    assert stored()["music_file"] == str(quorvan.music_file)
    if changed:
        assert quorvan.bg_music.path == picked and quorvan.bg_music.loop is (music_was_on or switch_on)
    assert not view.is_open


def test_a_picked_file_gone_by_apply_leaves_the_music_and_applies_the_rest(
        quorvan, desk, settings, audio, song, caplog):
    quorvan.params["music_on"] = True
    quorvan.save_params(quorvan.params)  # the file as the settings are, whatever an earlier test stored
    view = settings.open()
    gone = song("calm.ogg")
    os.remove(gone)
    quorvan.selected_music = gone
    music_file, stored_file = quorvan.music_file, stored()["music_file"]
    view.press(view.music_switch)
    view.name_input.text = "Mei"
    with caplog.at_level(logging.WARNING, logger="quorvan"):
        view.press(view.button("Apply Settings"))
    assert (quorvan.music_file, stored()["music_file"]) == (music_file, stored_file)
    assert audio.events == [("stop", "old-music")]  # only the switch, no load
    assert (stored()["nickname"], stored()["music_on"]) == ("Mei", False)
    assert desk.message == "The chosen music file is gone; the music stays as it was."
    assert any(gone in r.getMessage() for r in caplog.records if r.levelno == logging.WARNING)


@pytest.mark.parametrize("was_on, switch_on, expected", [
    (False, True, [("play", "deal")]),
    (True, False, [("stop", "deal")]),
    (True, True, []),
])
def test_the_sound_effects_switch_plays_the_deal_once_or_stops_it(quorvan, settings, audio, was_on, switch_on,
                                                                  expected):
    quorvan.params["sound_effect_on"] = was_on
    view = settings.open()
    if view.sound_switch.active != switch_on:
        view.press(view.sound_switch)
    view.press(view.button("Apply Settings"))
    assert audio.events == expected
    assert (quorvan.sound_effect_on, stored()["sound_effect_on"]) == (switch_on, switch_on)


def test_no_loaded_sounds_still_store_the_switches(quorvan, settings, monkeypatch):
    monkeypatch.setattr(quorvan, "NO_AUDIO_DRIVER", False)
    monkeypatch.setattr(quorvan, "bg_music", None)
    monkeypatch.setattr(quorvan, "sound_deal_cards", None)
    quorvan.params.update(music_on=False, sound_effect_on=False)
    view = settings.open()
    view.press(view.music_switch)
    view.desk.after(1)
    view.press(view.sound_switch)
    view.press(view.button("Apply Settings"))
    assert (stored()["music_on"], stored()["sound_effect_on"]) == (True, True)


def test_apply_stores_the_themes_in_force_and_an_empty_name_falls_back(quorvan, desk, table, settings):
    quorvan.params["nickname"] = "Mei"
    view = settings.open()
    view.button_theme.text = "Noon"
    view.main_theme.text = "Light"
    view.name_input.text = ""
    view.press(view.button("Apply Settings"))
    record = stored()
    assert (record["theme_main"], record["background_theme"], record["language"]) == ("Light", "Noon", "ENG")
    assert (view.name_input.text, record["nickname"], table.player0_nickname_label.text) == ("Mei", "Mei", "Mei")
    quorvan.on_theme_main_selected(None, "Dark")


def test_apply_tells_the_server_only_while_signed_in(quorvan, site_server, settings, signed_in):
    quorvan.language = "CHN"
    quorvan.preferred_language = "zh-hans"
    quorvan.params["avatar_files"][0] = "avatar_9.zip"
    view = settings.open()
    view.name_input.text = "小明"
    view.press(view.button("保存设置"))
    assert (signed_in.nickname, signed_in.avatar, signed_in.language) == ("小明", "avatar_9.zip", "zh-hans")

    sent = len(site_server.requests_to("/profile/update/"))
    quorvan.IS_LOGGED_IN = False
    view = settings.open()
    view.press(view.button("保存设置"))
    assert len(site_server.requests_to("/profile/update/")) == sent


def test_a_record_that_cannot_be_written_is_said_and_the_rest_goes_on(quorvan, desk, table, settings, monkeypatch,
                                                                       caplog):
    def read_only(params):
        raise PermissionError(13, "Permission denied", "params.dat")
    monkeypatch.setattr(quorvan, "save_params", read_only)
    view = settings.open()
    view.name_input.text = "Mei"
    with caplog.at_level(logging.ERROR, logger="quorvan"):
        view.press(view.button("Apply Settings"))
    assert desk.message == "Unable to save the settings, please try again later."
    assert table.player0_nickname_label.text == "Mei" and not view.is_open
    assert any("Permission denied" in r.getMessage() for r in caplog.records if r.levelno == logging.ERROR)


def test_default_settings_store_the_reset_values_and_stop_the_music(quorvan, table, settings, audio, song):
    quorvan.avatar_files[:] = ["avatar_1.zip", "avatar_2.zip", "avatar_3.zip", "avatar_4.zip"]
    quorvan.params.update(music_on=True, sound_effect_on=True, theme_main="Light", background_theme="Night")
    quorvan.music_file = song("calm.ogg")
    colours = (quorvan.theme_main, quorvan.background_theme, quorvan.button_color)
    view = settings.open()
    view.name_input.text = ""
    view.press(view.button("Default Settings"))
    record = stored()
    assert {key: record[key] for key in ("theme_main", "background_theme", "nickname", "avatar_files", "music_file",
                                         "music_on", "sound_effect_on", "language")} == {
        "theme_main": "dark", "background_theme": "Default", "nickname": "",
        "avatar_files": ["avatar_47.zip", "avatar_22.zip", "avatar_48.zip", "avatar_26.zip"],
        "music_file": os.path.join("bgmusic", "bg_music.ogg"), "music_on": False, "sound_effect_on": False,
        "language": "ENG"}
    assert audio.events == [("stop", "old-music")] and quorvan.bg_music.path == "old-music"
    assert (quorvan.music_on, quorvan.sound_effect_on) == (False, False)
    assert (quorvan.theme_main, quorvan.background_theme, quorvan.button_color) == colours
    assert table.player0_nickname_label.text == "" and not view.is_open
    quorvan.avatar_files[0] = "avatar_5.zip"
    assert quorvan.avatar_files_default[0] == "avatar_47.zip"


@pytest.mark.parametrize("typed, kept, seat", [
    ("a\x00b\x01\x07\x1b[31m\x7f\r\n\tc@example.com", "ab[31m  c@example.com", "ab[31m  c@example.c…"),
    ("line1\nline2\rline3\tend", "line1 line2 line3 end", "line1 line2 line3 e…"),
    ("Ann\ud800", "Ann", "Ann"),
    ("N" * 100, "N" * 100, "N" * 19 + "…"),
    ("\x00\x07", "Mei", "Mei"),
    ("\u202eAnn\u200b\ufeff \u2066Bee\u2069\u00ad\u2060\u200f", "Ann Bee", "Ann Bee"),
    ("Ann\u200dBee\u200d", "AnnBee", "AnnBee"),
    ("\U0001F468\u200d\U0001F469\u200d\U0001F467", "\U0001F468\u200d\U0001F469\u200d\U0001F467",
     "\U0001F468\u200d\U0001F469\u200d\U0001F467"),
], ids=["control characters", "line breaks and a tab", "a lone surrogate", "the longest", "nothing drawable",
        "format characters", "joiners that join no emoji", "an emoji of joined emoji"])
def test_a_typed_nickname_is_stored_sent_and_shown_as_the_start_takes_it_back(quorvan, table, settings, signed_in,
                                                                             typed, kept, seat):
    quorvan.params["nickname"] = "Mei"
    view = settings.open()
    view.name_input.text = typed
    view.press(view.button("Apply Settings"))
    assert (quorvan.params["nickname"], stored()["nickname"], signed_in.nickname) == (kept, kept, kept)
    assert table.player0_nickname_label.text == seat and not view.is_open


@pytest.mark.parametrize("language, shown, buttons", [
    ("ENG", ("Game Settings", "The nickname is too long: 100 characters at most."),
     ("Apply Settings", "Default Settings")),
    ("CHN", ("游戏设置", "昵称太长了：最多100个字符。"), ("保存设置", "默认设置")),
])
@pytest.mark.parametrize("button", [0, 1], ids=["apply", "default"])
@pytest.mark.parametrize("typed", ["N" * 101, "N" * 1_048_588], ids=["one too many", "a pasted megabyte"])
def test_a_nickname_the_start_would_refuse_is_neither_stored_nor_sent(quorvan, desk, table, site_server, settings,
                                                                     signed_in, language, shown, buttons, button,
                                                                     typed):
    quorvan.language = language
    quorvan.params["nickname"] = "Mei"
    quorvan.save_params(quorvan.params)
    before, sent = stored(), len(site_server.requests_to("/profile/update/"))
    view = settings.open()
    view.name_input.text = typed
    view.press(view.button(buttons[button]))
    [warning] = [popup for popup in desk.popups() if popup is not view.popup]
    assert (warning.title, warning.content.children[-1].text) == shown and view.is_open
    assert view.name_input.text == typed[:2000]  # as the field holds it, to be mended
    assert (quorvan.params["nickname"], stored()) == ("Mei", before)
    assert len(site_server.requests_to("/profile/update/")) == sent


def test_apply_leaves_a_refused_profile_value_on_the_server_until_the_player_chooses_one(quorvan, site_server,
                                                                                        settings, signed_in):
    with site_server.world.lock:
        signed_in.nickname, signed_in.avatar, signed_in.language = 5, "a" * 3000, ["en"]
    quorvan.update_local_params(quorvan.api_client.get_data_profile(), quorvan.api_client)
    view = settings.open()
    view.press(view.button("Apply Settings"))
    assert (signed_in.nickname, signed_in.avatar, signed_in.language) == (5, "a" * 3000, ["en"])
    view = settings.open()
    view.name_input.text = "Mei"
    view.press(view.button("Apply Settings"))
    assert (signed_in.nickname, signed_in.avatar, signed_in.language) == ("Mei", "a" * 3000, ["en"])
    quorvan.change_gui_language(None)
    view = settings.open()
    view.press(view.button("保存设置"))
    assert (signed_in.nickname, signed_in.avatar, signed_in.language) == ("Mei", "a" * 3000, "zh-hans")
