"""The interface language: detection from the device and loading a language's texts."""
import json
import locale
import sys
import types

import pytest

from support.threads import wait_for_background_calls

AT_INITIALISATION = [
    "call_label_text", "trump_label_text", "score_label_text", "help_label_text", "friend_label_text",
    "new_button_text", "save_button_text", "load_button_text", "settings_button_text", "dashboard_button_text",
    "language_button_text", "assign_button_text", "play_button_text"]


def texts_of(path):
    with open(path, encoding="utf-8") as file:
        return json.load(file)


@pytest.fixture
def marked_chinese(quorvan, tmp_path, monkeypatch):
    """A Chinese file whose every text names its key, so each assignment can be told apart."""
    keys = list(texts_of(quorvan.language_file_chn))
    path = tmp_path / "language_chn.json"
    path.write_text(json.dumps({key: f"chn:{key}" for key in keys}), encoding="utf-8")
    monkeypatch.setattr(quorvan, "language_file_chn", str(path))
    return keys


def assigned(quorvan, keys):
    return {key for key in keys if getattr(quorvan, key, None) == f"chn:{key}"}


def test_start_up_loads_all_texts_of_the_start_language(quorvan):
    english = texts_of(quorvan.language_file_eng)
    assert len(english) == 54
    for key, text in english.items():
        assert getattr(quorvan, key) == text, key


def test_a_switch_reloads_all_but_the_initialisation_texts(quorvan, marked_chinese):
    quorvan.set_gui_language("CHN")
    assert quorvan.preferred_language == "zh-hans"
    assert assigned(quorvan, marked_chinese) == set(marked_chinese) - set(AT_INITIALISATION)
    assert len(set(marked_chinese) - set(AT_INITIALISATION)) == 41
    quorvan.set_gui_language("CHN", is_initialization=True)
    assert assigned(quorvan, marked_chinese) == set(marked_chinese)


@pytest.mark.parametrize("to_language", ["ENG", None, "FRA"])
def test_anything_but_chinese_is_english(quorvan, to_language):
    quorvan.set_gui_language("CHN", True)
    quorvan.set_gui_language(to_language)
    assert quorvan.preferred_language == "en"
    assert quorvan.window_title == texts_of(quorvan.language_file_eng)["window_title"]


def test_a_file_missing_a_key_raises_after_setting_the_keys_before_it(quorvan, tmp_path, monkeypatch):
    english = texts_of(quorvan.language_file_eng)
    broken = {key: value for key, value in english.items() if key != "play_message_0"}
    broken["window_title"] = "Broken title"
    path = tmp_path / "language_chn.json"
    path.write_text(json.dumps(broken), encoding="utf-8")
    monkeypatch.setattr(quorvan, "language_file_chn", str(path))
    before = quorvan.play_message_1
    with pytest.raises(KeyError):
        quorvan.set_gui_language("CHN")
    assert quorvan.preferred_language == "zh-hans" and quorvan.window_title == "Broken title"
    assert quorvan.play_message_1 == before


class ProfileRecorder:
    def __init__(self):
        self.calls = []

    def update_profile_settings(self, **fields):
        self.calls.append(fields)


@pytest.mark.parametrize("logged_in, reachable, sent", [
    (True, True, [{"language": "zh-hans"}]), (True, False, []), (False, True, [])])
def test_the_choice_goes_to_the_profile_only_when_signed_in_and_reachable(quorvan, monkeypatch, logged_in,
                                                                           reachable, sent):
    recorder, checks = ProfileRecorder(), []
    monkeypatch.setattr(quorvan, "api_client", recorder)
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", logged_in)
    monkeypatch.setattr(quorvan, "is_connected", lambda timeout=3: checks.append(timeout) or reachable)
    quorvan.set_gui_language("CHN")
    wait_for_background_calls()  # the check and the update wait on a worker
    assert recorder.calls == sent
    assert checks == ([3] if logged_in else [])


@pytest.fixture
def desktop(quorvan, monkeypatch):
    """A desktop whose locale and environment the test sets."""
    monkeypatch.setattr(quorvan, "PLAT_FORM", "linux")
    for name in ("LC_ALL", "LANG"):
        monkeypatch.delenv(name, raising=False)

    def set_locale(code):
        monkeypatch.setattr(locale, "getdefaultlocale", lambda *a: (code, "UTF-8"))
    return set_locale


@pytest.mark.parametrize("default_locale, lc_all, lang, expected", [
    ("zh_CN", None, None, "CHN"),
    ("en_US", "en_US.UTF-8", "zh_CN.UTF-8", "CHN"),
    ("en_US", "zh_TW.UTF-8", None, "CHN"),
    ("en_US", "en_US.UTF-8", "en_GB.UTF-8", "ENG"),
    (None, None, None, "ENG"),
    ("ZH_cn", None, None, "CHN"),
    ("de_DE", "", "", "ENG"),
])
def test_desktop_detection(quorvan, desktop, monkeypatch, default_locale, lc_all, lang, expected):
    desktop(default_locale)
    for name, value in (("LC_ALL", lc_all), ("LANG", lang)):
        if value is not None:
            monkeypatch.setenv(name, value)
    assert quorvan.detect_default_language() == expected


def test_a_failing_locale_lookup_leaves_the_environment_to_decide(quorvan, desktop, monkeypatch):
    def broken(*args):
        raise ValueError("unknown locale")
    monkeypatch.setattr(locale, "getdefaultlocale", broken)
    monkeypatch.setenv("LANG", "zh_CN.UTF-8")
    assert quorvan.detect_default_language() == "CHN"


def fake_jnius(language):
    def autoclass(name):
        assert name == "java.util.Locale"
        if language is Exception:
            raise RuntimeError("no Java")
        return types.SimpleNamespace(getDefault=lambda: types.SimpleNamespace(getLanguage=lambda: language))
    return types.SimpleNamespace(autoclass=autoclass)


@pytest.mark.parametrize("language, environment, expected", [
    ("zh", "en_US.UTF-8", "CHN"),
    ("en", "zh_CN.UTF-8", "ENG"),       # the device decides alone
    ("", "zh_CN.UTF-8", "ENG"),
    (Exception, "zh_CN.UTF-8", "CHN"),  # a failing bridge leaves it to the desktop steps
])
def test_android_detection(quorvan, desktop, monkeypatch, language, environment, expected):
    desktop("en_US")
    monkeypatch.setattr(quorvan, "PLAT_FORM", "android")
    monkeypatch.setitem(sys.modules, "jnius", fake_jnius(language))
    monkeypatch.setenv("LANG", environment)
    assert quorvan.detect_default_language() == expected


class FakeUserDefaults:
    def __init__(self, languages):
        self.languages = languages

    def standardUserDefaults(self):
        return self

    def objectForKey_(self, key):
        assert key == "AppleLanguages"
        return None if self.languages is None else types.SimpleNamespace(objectAtIndex_=lambda i: self.languages[i])


@pytest.mark.parametrize("languages, expected", [(["zh-Hans-CN", "en"], "CHN"), (["en-US", "zh-Hans"], "ENG"),
                                                 (None, "ENG")])
def test_ios_detection(quorvan, desktop, monkeypatch, languages, expected):
    desktop("zh_CN")
    monkeypatch.setattr(quorvan, "PLAT_FORM", "ios")
    monkeypatch.setattr(quorvan, "NSUserDefaults", FakeUserDefaults(languages), raising=False)
    assert quorvan.detect_default_language() == expected


def test_the_server_client_speaks_the_language_of_a_switch(quorvan, site_server):
    sent = []
    for language, code in (("CHN", "zh-hans"), ("ENG", "en")):
        quorvan.set_gui_language(language)
        assert quorvan.api_client.language == code
        quorvan.api_client.get_google_client_id("desktop")
        sent.append(site_server.requests_to("/auth/gclientid/desktop/")[-1].headers["accept-language"])
    assert sent == ["zh-hans", "en"]
