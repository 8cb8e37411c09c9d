"""The language button: both languages through the real translation files, the labels made
from the texts, and a switch that cannot be stored or read changing nothing."""
import json
import logging
import types

import pytest

from support.threads import wait_for_background_calls

SINGLE = ["called_label", "trump_label", "score_label", "help_button", "friend_button", "new_button", "load_button",
          "save_button", "settings_button", "history_button", "language_button", "login_button", "dashboard_button",
          "assign_button", "play_button", "auto_play_button", "game_menu"]


def texts_file(quorvan, name):
    with open(getattr(quorvan, name), encoding="utf-8") as file:
        return json.load(file)


def stored_language():
    from QuorvCode import savedata
    with open(savedata.params_path(), encoding="utf-8") as file:
        return json.load(file)["language"]


def shown(table):
    return [widget.text for widget in table.translatable_widgets]


@pytest.fixture
def english_table(quorvan, table, desk):
    """The table built in English, with the window's title put back afterwards."""
    title = quorvan.Window.title
    assert quorvan.language == "ENG"
    quorvan.save_params(quorvan.params)
    yield table
    quorvan.Window.title = title


@pytest.fixture
def multi_player(quorvan, monkeypatch):
    from kivy.app import App
    screen = quorvan.MultiPlayerScreen(name="multi_player")
    monkeypatch.setattr(App, "_running_app", types.SimpleNamespace(multi_player_screen=screen))
    return screen


def switch(quorvan, caplog):
    caplog.clear()
    quorvan.change_gui_language(None)
    return [r.getMessage() for r in caplog.records if r.name == "quorvan" and r.levelno == logging.INFO]


def test_two_switches_go_to_chinese_and_back_with_every_caption(quorvan, desk, english_table, caplog):
    caplog.set_level(logging.INFO, logger="quorvan")
    table = english_table
    english = shown(table)
    chinese_texts = texts_file(quorvan, "language_file_chn")
    table.message_label.text = "Your turn"

    lines = switch(quorvan, caplog)
    assert lines[0] == "Changing GUI language from ENG to CHN" and "No multiplayer screen found" in lines
    assert (quorvan.language, quorvan.preferred_language, quorvan.params["language"], stored_language()) == (
        "CHN", "zh-hans", "CHN", "CHN")
    assert shown(table) != english
    assert table.help_button.text == chinese_texts["help_label_text"]
    assert table.login_button.text == chinese_texts["login_button_text"]
    assert table.auto_play_button.text == chinese_texts["auto_button_text"]
    assert quorvan.Window.title == chinese_texts["window_title"] == quorvan.window_title
    assert table.message_label.text == ""
    assert [label.text for label in table.player_name_label[1:]] == [chinese_texts["player_name_text"] + str(seat)
                                                                    for seat in (1, 2, 3)]

    lines = switch(quorvan, caplog)
    assert lines[0] == "Changing GUI language from CHN to ENG"
    assert (quorvan.language, quorvan.preferred_language, stored_language()) == ("ENG", "en", "ENG")
    assert shown(table) == english


@pytest.mark.parametrize("first, second", [("login_button_text", "logout_button_text"),
                                           ("auto_button_text", "manual_button_text")])
def test_the_map_holds_both_captions_of_the_switching_buttons_both_ways(quorvan, first, second):
    with open(quorvan.language_file, encoding="utf-8") as file:
        mapping = json.load(file)
    english, chinese = texts_file(quorvan, "language_file_eng"), texts_file(quorvan, "language_file_chn")
    for key in (first, second):
        assert mapping[english[key]] == chinese[key] and mapping[chinese[key]] == english[key]


def test_a_text_the_map_does_not_hold_stays(quorvan, english_table, caplog):
    english_table.new_button.text = "Deal again"
    switch(quorvan, caplog)
    assert english_table.new_button.text == "Deal again"


def test_the_multi_player_screen_is_relabelled_once_it_exists(quorvan, english_table, multi_player, caplog):
    caplog.set_level(logging.INFO, logger="quorvan")
    before = shown(multi_player.root)
    assert "Translate Multiplayer screen UI" in switch(quorvan, caplog)
    assert shown(multi_player.root) != before
    switch(quorvan, caplog)
    assert shown(multi_player.root) == before


@pytest.mark.parametrize("host, revealed, defense, partners, expected", [
    (None, False, [], [], ["", "", "", ""]),
    (1, False, [1], [], ["", "player_host_text", "", ""]),
    (2, True, [2], [[0], [1], [2], [3]], ["", "", "player_partner_text_2", ""]),
    (2, True, [2, 0], [[2], [3], [0], [1]], ["player_partner_text_1", "", "player_host_text", ""]),
])
def test_host_and_partner_labels_are_written_in_the_new_language(quorvan, english_table, caplog, host, revealed,
                                                                  defense, partners, expected):
    for label in english_table.player_host_label:
        label.text = ""
    quorvan.GameScreen.host_player = host
    quorvan.is_partner_revealed, quorvan.defense_team, quorvan.saved_partners = revealed, defense, partners
    switch(quorvan, caplog)
    assert [label.text for label in english_table.player_host_label] == [
        getattr(quorvan, name) if name else "" for name in expected]


def test_a_title_level_past_the_titles_shows_the_last_title(quorvan, english_table, caplog):
    quorvan.player_records["current_title_level"] = 99
    switch(quorvan, caplog)
    last = quorvan.player_level_titles[-1]
    assert (english_table.player0_title_label.text, english_table.title_value_label.text) == (last, last)


def test_any_other_language_value_switches_to_english(quorvan, english_table, caplog):
    quorvan.language = "chn"
    switch(quorvan, caplog)
    assert (quorvan.language, quorvan.preferred_language) == ("ENG", "en")


def test_a_signed_in_player_tells_the_server(quorvan, english_table, signed_in, caplog):
    switch(quorvan, caplog)
    wait_for_background_calls()  # the update goes from a worker
    assert signed_in.language == "zh-hans"


def broken_map(tmp_path, content):
    path = tmp_path / "language.json"
    if content is not None:
        path.write_text(content, encoding="utf-8")
    return path


def failing_save(params):
    raise PermissionError(13, "Permission denied", "params.dat")


@pytest.mark.parametrize("map_content, save", [
    ('{"Help": "帮助"', None),
    ('["Help", "帮助"]', None),
    (None, None),
    ('{"Help": "帮助", "帮助": "Help"}', failing_save),
])
def test_a_switch_that_cannot_read_its_map_or_store_the_choice_changes_nothing(
        quorvan, desk, english_table, tmp_path, monkeypatch, caplog, map_content, save):
    caplog.set_level(logging.INFO, logger="quorvan")
    monkeypatch.setattr(quorvan, "language_file", broken_map(tmp_path, map_content))
    if save is not None:
        monkeypatch.setattr(quorvan, "save_params", save)
    before = shown(english_table), dict(quorvan.params), quorvan.window_title
    switch(quorvan, caplog)
    assert (quorvan.language, quorvan.preferred_language, stored_language()) == ("ENG", "en", "ENG")
    assert (shown(english_table), dict(quorvan.params), quorvan.window_title) == before
    assert desk.message == "Unable to switch the language, please try again later."
    assert any(r.levelno == logging.ERROR for r in caplog.records if r.name == "quorvan")


def test_the_button_switches_once_per_second(quorvan, desk, english_table, caplog):
    button = english_table.language_button
    button.dispatch("on_release")
    button.dispatch("on_release")
    assert quorvan.language == "CHN"
    desk.after(1)
    button.dispatch("on_release")
    assert quorvan.language == "ENG"
