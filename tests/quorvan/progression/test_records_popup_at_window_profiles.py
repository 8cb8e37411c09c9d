"""The records popup at each window profile, in a fresh interpreter for each, opened in each
language in turn: the counters' captions ("Total Won Rounds: " ...) are drawn at the popup's
font size with their words whole, also in the narrow popup of a phone held upright."""
import pytest

from support.window_profiles import PROFILES

BEFORE_IMPORT = """
import sys
sys.path.insert(0, "tests")
from support.window_profiles import before_kivy
before_kivy({profile!r})
"""

RECORDS = """
from kivy.base import EventLoop
from support.window_profiles import apply_profile
apply_profile(quorvan, {profile!r})
EventLoop.ensure_window()
quorvan.background_color = quorvan.AppBackground.clear_color(quorvan.theme_main)  # as the app's build sets it
screen = quorvan.SinglePlayerScreen(name="single")
quorvan.Window.add_widget(screen)
quorvan.GameScreen.game_app = screen
for _ in range(6):
    EventLoop.idle()
captions = {{}}
for language in ("ENG", "CHN"):
    quorvan.open_records_popup(True, language)  # closes the one opened before
    # Read as soon as it shows (laid out in its build frame): it closes itself 5 s later, which
    # a loaded machine can reach within a few frames of the phone's window.
    for _ in range(200):
        if quorvan.records_popup._is_open:
            break
        EventLoop.idle()
    EventLoop.idle()
    captions[language] = []
    for label in list(quorvan.records_popup.records_box.children)[::-1][::2]:
        label.texture_update()
        lines = ["".join(word.text for word in line.words) for line in label._label._cached_lines]
        captions[language].append([label.text, label.font_size, label._asked_font_size, lines])
report(captions=captions)
"""


@pytest.mark.parametrize("profile", list(PROFILES))
def test_the_counters_captions_keep_the_popups_font_size_and_their_words(run_startup, profile):
    run = run_startup(RECORDS.format(profile=profile), before_import=BEFORE_IMPORT.format(profile=profile))
    assert run.returncode == 0, run.import_error or run.stderr[-2000:]
    assert list(run["captions"]) == ["ENG", "CHN"]
    texts = {language: {caption[0] for caption in captions} for language, captions in run["captions"].items()}
    assert texts["ENG"].isdisjoint(texts["CHN"])  # each opening in its own language
    for language, captions in run["captions"].items():
        assert len(captions) == 4, language
        for text, font_size, asked, lines in captions:
            assert font_size == asked, (language, text, lines)
            assert "".join(lines).replace(" ", "") == text.replace(" ", "")
            words = text.split()
            assert all(any(word in line for line in lines) for word in words), (language, text, lines)  # none cut
            assert len(lines) <= len(words), (language, text, lines)
