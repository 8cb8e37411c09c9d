"""The two extracted faces: they carry every character the translation files use, and Kivy draws Chinese with them."""
import os

import pytest
from fontTools.ttLib import TTFont

from assets.helpers import PACKAGE, load_tool

FACES = ["NotoSansSC-Regular.ttf", "NotoSansSC-Bold.ttf"]


def characters(value):
    if isinstance(value, str):
        return set(value)
    items = value.values() if isinstance(value, dict) else value
    return set().union(*(characters(item) for item in items))


@pytest.mark.parametrize("face", FACES)
def test_face_maps_every_character_of_the_texts(language_files, face):
    cmap = TTFont(PACKAGE / "fonts" / face, lazy=True).getBestCmap()
    used = characters(language_files["ENG"]) | characters(language_files["CHN"])
    used |= {ch for lang in language_files.values() for key in lang["suit_names"] for ch in key}
    missing = sorted(ch for ch in used if ord(ch) not in cmap and not ch.isspace())
    assert missing == []


def rendered(font_path, text):
    from kivy.core.text import Label as CoreLabel
    label = CoreLabel(text=text, font_name=str(font_path), font_size=32)
    label.refresh()
    return tuple(label.texture.size), bytes(label.texture.pixels)


@pytest.mark.parametrize("face", FACES)
def test_kivy_draws_each_character_of_the_texts(kivy_window, language_files, face):
    font = PACKAGE / "fonts" / face
    missing_glyph = rendered(font, "\U000F0000")  # a private-use code point no face maps
    used = characters(language_files["CHN"]) | characters(language_files["CHN"]["suit_names"].keys())
    drawn_as_box = sorted(ch for ch in used if not ch.isspace() and rendered(font, ch) == missing_glyph)
    assert drawn_as_box == []


def test_extraction_writes_both_faces_once(tmp_path, capsys):
    extractor = load_tool("extract_fonts")
    assert extractor.main(tmp_path) == 0
    stamps = {}
    for face, (_, postscript_name) in extractor.FACES.items():
        path = tmp_path / face
        assert TTFont(path, lazy=True)["name"].getDebugName(6) == postscript_name
        assert os.stat(path).st_mode & 0o777 == 0o644
        stamps[face] = os.stat(path).st_mtime_ns
    capsys.readouterr()
    assert extractor.main(tmp_path) == 0
    assert capsys.readouterr().out == ""
    assert {face: os.stat(tmp_path / face).st_mtime_ns for face in stamps} == stamps
    assert sorted(p.name for p in tmp_path.iterdir()) == sorted(extractor.FACES)
