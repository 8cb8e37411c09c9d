"""The music chooser over the settings popup: it starts in the music folder and only notes the
file submitted in it."""
import os

import pytest
from kivy.uix.filechooser import FileChooserListView


@pytest.fixture
def chooser(quorvan, desk, settings, audio):
    """The settings popup open and its music chooser over it: (settings view, chooser, its popup)."""
    def open_chooser(language="ENG"):
        quorvan.language = language
        view = settings.open()
        view.press(view.button("Music" if language == "ENG" else "选择音乐"))
        popup = desk.popups()[0]
        assert isinstance(popup.content, FileChooserListView)
        return view, popup.content, popup
    return open_chooser


@pytest.mark.parametrize("language, title", [("ENG", "Music"), ("CHN", "选择音乐")])
def test_it_opens_in_the_music_folder_with_the_sound_files(quorvan, chooser, language, title):
    _, files, popup = chooser(language)
    assert os.path.realpath(files.path) == os.path.realpath(quorvan.must_find(quorvan.bgmusic_path))
    assert (files.filters, popup.title, list(popup.size_hint)) == (["*.ogg", "*.wav", "*.mp3"], title, [0.9, 0.9])


def test_a_submitted_file_is_noted_and_nothing_else_happens(quorvan, desk, chooser, audio):
    view, files, popup = chooser()
    files.dispatch("on_submit", ["/music/elsewhere/first.mp3", "/music/elsewhere/second.mp3"], None)
    desk.settle()
    assert quorvan.selected_music == "/music/elsewhere/first.mp3"
    assert desk.popups() == [view.popup] and audio.events == []


def test_an_empty_selection_keeps_the_chooser_open(quorvan, desk, chooser):
    _, files, popup = chooser()
    files.dispatch("on_submit", [], None)
    desk.settle()
    assert quorvan.selected_music is None and popup in desk.popups()


def test_the_next_opening_of_the_settings_forgets_the_pick(quorvan, desk, chooser, settings):
    view, files, _ = chooser()
    files.dispatch("on_submit", ["/music/a.ogg"], None)
    desk.settle()
    view.press(view.button("Close"))
    settings.open()
    assert quorvan.selected_music is None


def test_a_missing_music_folder_is_said_and_opens_nothing(quorvan, desk, settings, audio, tmp_path, monkeypatch):
    monkeypatch.setattr(quorvan, "bgmusic_path", tmp_path / "no-music")
    view = settings.open()
    view.press(view.button("Music"))
    assert desk.popups() == [view.popup]
    assert desk.message == "The music folder cannot be found."
