"""The two translation files: every key the main module reads, of the right kind, in both languages."""
import pytest

from assets.helpers import load_tool, read_json

# Read at every language switch, then the ones read only when the screens are first built.
SWITCHED_KEYS = [
    "window_title", "player_host_text", "player_name_text", "player_partner_text_1",
    "player_partner_text_2", "player_level_titles", "baguo_message", "suit_names", "assign_message",
    "play_message_0", "play_message_1", "play_message_2", "play_message_3", "play_message_4",
    "play_message_5", "play_message_6", "flush_message_1", "flush_message_2", "flush_message_3",
    "flush_message_S", "protect_host_message_s", "protect_host_message_f", "no_call_message",
    "wait_anti_call_message", "ask_anti_call_message", "wait_assign_bottom_message",
    "no_anti_call_message", "reveal_called_card_message", "partner_revealed_message",
    "show_trick_history_message", "complete_trick_history_message", "history_button_text",
    "auto_button_text", "manual_button_text", "login_button_text", "logout_button_text",
    "start_button_text", "chat_button_text", "mute_button_text", "leave_button_text", "game_menu_text",
]
BUILD_KEYS = [
    "call_label_text", "trump_label_text", "score_label_text", "help_label_text", "friend_label_text",
    "new_button_text", "save_button_text", "load_button_text", "settings_button_text",
    "dashboard_button_text", "language_button_text", "assign_button_text", "play_button_text",
]
CALLABLE_OPTIONS = ["♠", "♥", "♣", "♦", "BJ", "RJ"]

# The online table rows show these titles for host title levels 1 to 13.
TITLES = {
    "ENG": ["Novice", "Beginner", "Apprentice", "Adept", "Advanced", "Expert", "Master I", "Master II",
            "Master III", "Master IV", "Master V", "Master VI", "Grand Master"],
    "CHN": ["新手上路", "初出茅庐", "小试牛刀", "渐入佳境", "资深专家", "心领神会", "炉火纯青 I", "炉火纯青 II",
            "炉火纯青 III", "炉火纯青 IV", "炉火纯青 V", "炉火纯青 VI", "登峰造极"],
}


def texts(value):
    """Every text inside a value, in order."""
    if isinstance(value, str):
        return [value]
    if isinstance(value, list):
        return [t for item in value for t in texts(item)]
    return [t for item in value.values() for t in texts(item)]


def has_chinese(text):
    return any("\u4e00" <= ch <= "\u9fff" for ch in text)


def test_key_lists_name_each_variable_once():
    keys = SWITCHED_KEYS + BUILD_KEYS
    assert (len(SWITCHED_KEYS), len(BUILD_KEYS), len(set(keys))) == (41, 13, 54)


@pytest.mark.parametrize("language", ["ENG", "CHN"])
def test_every_key_has_a_value_of_its_kind(language_files, language):
    content = language_files[language]
    assert list(content) == SWITCHED_KEYS + BUILD_KEYS
    for key in SWITCHED_KEYS + BUILD_KEYS:
        if key == "player_level_titles":
            assert content[key] == TITLES[language]
        elif key == "suit_names":
            assert list(content[key]) == CALLABLE_OPTIONS
        else:
            assert isinstance(content[key], str), key
    assert all(t.strip() for t in texts(content)), "no empty text"


def test_both_languages_have_the_same_keys(language_files):
    assert list(language_files["ENG"]) == list(language_files["CHN"])
    assert list(language_files["ENG"]["suit_names"]) == list(language_files["CHN"]["suit_names"])


def test_every_text_is_translated(language_files):
    english, chinese = texts(language_files["ENG"]), texts(language_files["CHN"])
    assert len(english) == len(chinese)
    for eng, chn in zip(english, chinese):
        assert eng != chn
        # The language button names the language it switches to.
        if chn != "English":
            assert has_chinese(chn), chn
        if eng != "中文":
            assert not has_chinese(eng), eng


@pytest.mark.parametrize("language", ["ENG", "CHN"])
def test_composed_messages_read_as_sentences(language_files, language):
    """Texts that the table joins with a name, a number or a seat end so that the join reads well."""
    content = language_files[language]
    name = content["suit_names"]["♥"]
    reveal = content["reveal_called_card_message"] + name + " ."
    countdown = content["ask_anti_call_message"] + "30"
    seat = content["player_name_text"] + "2"
    if language == "ENG":
        assert reveal.endswith(" of Hearts .")
        assert countdown.endswith(": 30")
        assert seat == "Player 2"
    else:
        assert "  " not in reveal and reveal.endswith("红桃 .")
        assert countdown.endswith("：30")
        assert seat == "玩家2"


# What the re-labelled widgets of the two table screens can show.
WIDGET_TEXT_KEYS = [
    "call_label_text", "trump_label_text", "score_label_text", "help_label_text", "friend_label_text",
    "new_button_text", "load_button_text", "save_button_text", "settings_button_text", "history_button_text",
    "language_button_text", "login_button_text", "logout_button_text", "dashboard_button_text",
    "assign_button_text", "play_button_text", "auto_button_text", "manual_button_text", "game_menu_text",
    "start_button_text", "chat_button_text", "mute_button_text", "leave_button_text",
]


def test_translation_map_swaps_every_widget_text_both_ways(language_files):
    mapping = read_json("locales/language.json")
    english, chinese = language_files["ENG"], language_files["CHN"]
    for key in WIDGET_TEXT_KEYS:
        assert mapping[english[key]] == chinese[key], key
        assert mapping[chinese[key]] == english[key], key
    assert len(mapping) == 2 * len(WIDGET_TEXT_KEYS), "each widget text appears once"
    assert all(mapping[mapping[text]] == text for text in mapping)


def test_translation_map_refuses_a_text_with_two_translations():
    builder = load_tool("translation_map")
    english = {key: key for key in WIDGET_TEXT_KEYS}
    chinese = {key: key + " 中" for key in WIDGET_TEXT_KEYS}
    english["save_button_text"] = english["load_button_text"]
    with pytest.raises(SystemExit, match="would translate both"):
        builder.translation_map(english, chinese)
    english["save_button_text"] = "save_button_text"
    assert builder.translation_map(english, chinese)["save_button_text"] == "save_button_text 中"
