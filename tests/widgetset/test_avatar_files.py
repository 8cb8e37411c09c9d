"""The avatar file test and FileRow: which paths may become an avatar, and what counts as a tap."""
import os

import pytest
from kivy.metrics import dp

from widgetset.helpers import approx_colour, drawn


class Touch:
    def __init__(self, x, y):
        self.pos = (x, y)


@pytest.fixture
def files(tmp_path):
    for name in ("photo.JPG", "shot.webp", "scan.TIFF", "frames.zip", "a.tar.zip", "notes.txt", ".png", "..png"):
        (tmp_path / name).write_bytes(b"x")
    (tmp_path / "pics.png").mkdir()
    os.symlink(tmp_path / "photo.JPG", tmp_path / "link.png")
    os.symlink(tmp_path / "gone.png", tmp_path / "dangling.png")
    return tmp_path


@pytest.mark.parametrize("name, supported", [
    ("photo.JPG", True), ("shot.webp", True), ("scan.TIFF", True), ("frames.zip", True), ("a.tar.zip", True),
    ("link.png", True),  # a link to a file counts as the file
    ("notes.txt", False), (".png", False), ("..png", False), ("pics.png", False), ("missing.png", False),
    ("dangling.png", False),
])
def test_supported_avatar_files(ws, files, name, supported):
    assert ws._is_supported_avatar_file(str(files / name)) is supported


@pytest.mark.parametrize("path", ["", None])
def test_no_path_is_no_avatar(ws, path):
    assert ws._is_supported_avatar_file(path) is False


def row_and_taps(ws, **kwargs):
    taps = []
    row = ws.FileRow("/pics/a.png", taps.append, **kwargs)
    row.pos, row.size = (0, 0), (300, dp(48))
    return row, taps


# Each step is (kind, x, y); the rows start at (0, 0) and are 300 wide, dp(48) high.
TAPS = [
    ("tap", [("down", 20, 20), ("up", 20 + dp(9), 20)], 1),
    ("tap_vertical", [("down", 20, 10), ("up", 20, 10 + dp(9))], 1),
    ("moved_x", [("down", 20, 20), ("up", 20 + dp(10), 20)], 0),
    ("moved_y", [("down", 20, 5), ("up", 20, 5 + dp(10))], 0),
    ("up_outside", [("down", 20, 20), ("up", 20, 400)], 0),
    ("never_down", [("up", 20, 20)], 0),
    ("two_taps", [("down", 20, 20), ("up", 20, 20), ("down", 60, 20), ("up", 60, 20)], 2),
    # a touch that starts elsewhere and only ends on the row is a drag, not a tap
    ("drag_onto_row_after_a_tap", [("down", 20, 20), ("up", 20, 20), ("down", 20, 400), ("up", 20, 20)], 1),
    ("drag_onto_row_after_leaving_it", [("down", 20, 20), ("up", 20, 400), ("down", 20, 400), ("up", 20, 20)], 0),
    ("repeated_up", [("down", 20, 20), ("up", 20, 20), ("up", 20, 20)], 1),
]


@pytest.mark.parametrize("steps, tapped", [c[1:] for c in TAPS], ids=[c[0] for c in TAPS])
def test_tap_rule(ws, steps, tapped):
    row, taps = row_and_taps(ws)
    results = []
    for kind, x, y in steps:
        handler = row.on_touch_down if kind == "down" else row.on_touch_up
        results.append((kind, handler(Touch(x, y))))
    assert taps == ["/pics/a.png"] * tapped
    assert all(result is False for kind, result in results if kind == "down")  # never consumed
    assert sum(result is True for kind, result in results if kind == "up") == tapped


def test_row_look_wins_over_passed_settings(ws):
    row, _ = row_and_taps(ws, text="[DIR] c/", markup=True, height=10, halign="right", font_size=17,
                          color=(1, 1, 1, 1))
    assert (row.markup, row.height, row.size_hint_y, row.halign, row.valign) == (False, dp(48), None, "left", "middle")
    assert list(row.padding)[:2] == [dp(12), 0] and row.font_size == 17 and row.text == "[DIR] c/"
    row.size = (400, dp(48))
    assert tuple(row.text_size) == (400 - dp(24), dp(48))


@pytest.mark.parametrize("is_dir, colour", [(True, (0.18, 0.22, 0.32, 1)), (False, (0.12, 0.12, 0.12, 1))])
def test_background_colour_and_position(ws, is_dir, colour):
    row = ws.FileRow(path="/x", callback=print, is_dir=is_dir)
    colour_instr, background = drawn(row.canvas.before)
    assert colour_instr.rgba == approx_colour(colour) and background is row._bg
    assert list(background.radius[0]) == [8, 8]
    row.pos, row.size = (5, 60), (250, 40)
    assert (tuple(background.pos), tuple(background.size)) == ((5, 60), (250, 40))


def test_path_and_callback_are_required(ws):
    with pytest.raises(TypeError):
        ws.FileRow("/x")
    with pytest.raises(TypeError):
        ws.FileRow("/x", print, False, "extra")
