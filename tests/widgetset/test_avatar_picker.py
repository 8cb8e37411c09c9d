"""AvatarPicker: folder listing, preview information, confirming a choice, texts."""
import os

import pytest
from PIL import Image

from support.kivy_env import step_until


def make_tree(root):
    Image.new("RGB", (40, 30), (200, 0, 0)).save(root / "a.png")
    Image.new("RGB", (60, 20), (0, 0, 200)).save(root / "B.jpg")
    (root / "notes.txt").write_text("not an image")
    (root / ".hidden.png").write_bytes(b"x")
    (root / "c").mkdir()
    (root / ".git").mkdir()
    return root


def rows(picker):
    return [(row.text, row.is_dir) for row in reversed(picker.file_grid.children)]


def row_named(picker, text):
    return next(row for row in picker.file_grid.children if row.text == text)


class Touch:
    def __init__(self, pos):
        self.pos = pos


def tap(row):
    row.on_touch_down(Touch(row.center))
    row.on_touch_up(Touch(row.center))



@pytest.fixture
def tree(tmp_path):
    return make_tree(tmp_path)


def test_listing_shows_folders_then_images_without_hidden_entries(ws, tree):
    picker = ws.AvatarPicker(start_path=str(tree))
    assert rows(picker) == [("../", True), ("[DIR] c/", True), ("a.png", False), ("B.jpg", False)]
    parent = row_named(picker, "../")
    assert parent.path == str(tree.parent) and parent.callback == picker._go_to_folder
    assert row_named(picker, "a.png").callback == picker._select_path
    assert all(row.font_size == picker.font_size and list(row.color) == [1, 1, 1, 1]
               for row in picker.file_grid.children)
    assert picker.info_text == "Select an image file to preview." and picker.current_path == str(tree)


def test_sorting_ignores_case_and_zips_are_files(ws, tmp_path):
    for name in ("b.png", "A.png", "frames.zip"):
        (tmp_path / name).write_bytes(b"x")
    (tmp_path / "Z").mkdir()
    picker = ws.AvatarPicker(str(tmp_path))
    assert [text for text, _ in rows(picker)] == ["../", "[DIR] Z/", "A.png", "b.png", "frames.zip"]
    tap(row_named(picker, "frames.zip"))
    chosen = []
    picker.bind(on_choose=lambda _, path: chosen.append(path))
    picker.btn_use.dispatch("on_release")
    assert chosen == [str(tmp_path / "frames.zip")]


def test_file_system_root_has_no_parent_row(ws):
    picker = ws.AvatarPicker(start_path="/")
    assert "../" not in [text for text, _ in rows(picker)]


@pytest.mark.parametrize("language, text", [
    (None, "No supported avatar files or folders found."),
    ("CHN", "没有找到可用的图片文件或文件夹。"),
])
def test_folder_with_nothing_to_show(ws, tmp_path, language, text):
    (tmp_path / "notes.txt").write_text("x")
    (tmp_path / ".hidden.png").write_bytes(b"x")
    picker = ws.AvatarPicker(str(tmp_path), language=language)
    assert rows(picker) == [("../", True)] and picker.info_text == text
    assert picker.info_label.text == text


def test_missing_start_folder_lists_the_working_directory(ws, tree, monkeypatch):
    monkeypatch.chdir(tree)
    for start in (str(tree / "missing"), str(tree / "a.png"), "", None):
        picker = ws.AvatarPicker(start_path=start)
        assert picker.current_path == str(tree) and len(rows(picker)) == 4
    assert (picker.title, picker.language, picker.auto_dismiss) == ("Choose an avatar image", "ENG", False)


def test_chinese_texts_keep_the_english_title(ws, tree):
    picker = ws.AvatarPicker(str(tree), None, "CHN")
    assert picker.title == "Choose an avatar image"
    assert picker.info_text == picker.info_text_default == "请选择一个图片文件以预览。"
    buttons = picker.btn_use.parent.children
    assert [b.text for b in reversed(buttons)] == ["取消", "选用"]
    assert ws.AvatarPicker(str(tree), "Pick one").title == "Pick one"


@pytest.mark.parametrize("size, text", [
    (512, "0 KB"), (513, "1 KB"), (1536, "2 KB"), (2560, "2 KB"), (5 * 1024 * 1024, "5120 KB"),
])
def test_size_in_whole_kilobytes_rounding_half_to_even(ws, tmp_path, size, text):
    (tmp_path / "x.png").write_bytes(bytes(size))
    picker = ws.AvatarPicker(str(tmp_path))
    picker._select_path(str(tmp_path / "x.png"))
    assert picker.info_text == "[b]x.png[/b]\n" + text


def test_selecting_and_entering_folders(ws, tree):
    picker = ws.AvatarPicker(str(tree))
    tap(row_named(picker, "a.png"))
    assert (picker.selected_path, picker.preview_source, picker.preview_visible) == (str(tree / "a.png"),) * 2 + (True,)
    assert picker.preview_img.opacity == 1.0 and picker.btn_use.disabled is False
    (tree / "c" / "d.gif").write_bytes(b"x")
    tap(row_named(picker, "[DIR] c/"))
    assert picker.info_text == str(tree / "c") and picker.current_path == str(tree / "c")
    assert rows(picker) == [("../", True), ("d.gif", False)]
    assert (picker.selected_path, picker.preview_source, picker.preview_visible) == ("", "", False)
    assert picker.preview_img.opacity == 0.25 and picker.btn_use.disabled is True
    tap(row_named(picker, "../"))
    assert picker.current_path == str(tree) and picker.info_text == str(tree)


def test_vanished_entries(ws, tree):
    picker = ws.AvatarPicker(str(tree))
    (tree / "c").rmdir()
    tap(row_named(picker, "[DIR] c/"))
    assert picker.info_text == "Not a folder:\n" + str(tree / "c") and len(rows(picker)) == 4
    os.remove(tree / "B.jpg")
    tap(row_named(picker, "B.jpg"))
    assert picker.info_text == picker.info_text_default and picker.preview_visible is False
    assert picker.btn_use.disabled is True and picker.selected_path == str(tree / "B.jpg")


def test_folder_that_cannot_be_listed(ws, tree):
    picker = ws.AvatarPicker(str(tree))
    picker.current_path = str(tree / "a.png")
    picker._populate_files()
    assert picker.info_text.startswith("Failed to open folder:\n&bl;Errno 20&br; Not a directory: ")
    assert rows(picker) == [] and picker.current_path == str(tree / "a.png")


def test_names_with_markup_are_shown_literally(ws, tmp_path):
    folder = tmp_path / "[color=ff0000]red"
    folder.mkdir()
    (folder / "[size=400]big&.png").write_bytes(b"x" * 2048)
    picker = ws.AvatarPicker(str(tmp_path))
    picker._go_to_folder(str(folder))
    assert picker.info_text == str(tmp_path) + "/&bl;color=ff0000&br;red"
    picker._select_path(str(folder / "[size=400]big&.png"))
    assert picker.info_text == "[b]&bl;size=400&br;big&amp;.png[/b]\n2 KB"
    picker._go_to_folder(str(folder / "gone&[b]"))
    assert picker.info_text.endswith("/gone&amp;&bl;b&br;")


def test_confirming_raises_the_event_each_time_and_stays_open(ws, tree, clock):
    picker = ws.AvatarPicker(str(tree))
    chosen = []
    picker.bind(on_choose=lambda widget, path: chosen.append((widget, path)))
    picker.open(animation=False)
    clock.step()
    tap(row_named(picker, "a.png"))
    picker.btn_use.dispatch("on_release")
    picker.btn_use.dispatch("on_release")
    assert chosen == [(picker, str(tree / "a.png"))] * 2 and picker._is_open
    os.remove(tree / "a.png")
    picker.btn_use.dispatch("on_release")
    assert len(chosen) == 2
    cancel = picker.btn_use.parent.children[-1]
    cancel.dispatch("on_release")
    clock.run_for(0.5)
    assert not picker._is_open and len(chosen) == 2


def test_opening_and_listing_scroll_the_list_to_its_top(ws, tree, clock):
    picker = ws.AvatarPicker(str(tree))
    picker.file_scroll.scroll_y = 0
    picker.open(animation=False)
    clock.step()
    assert picker.file_scroll.scroll_y == 1
    picker.file_scroll.scroll_y = 0
    picker._go_to_folder(str(tree))
    clock.step()
    assert picker.file_scroll.scroll_y == 1
    picker.dismiss(animation=False)


def dimension_lines(picker):
    return [line for line in picker.info_text.split("\n") if line.endswith(" px")]


def test_dimensions_come_from_the_loaded_file_and_replace_the_line(ws, tree, clock):
    from kivy.loader import Loader
    picker = ws.AvatarPicker(str(tree))
    picker._select_path(str(tree / "a.png"))
    step_until(clock, lambda: dimension_lines(picker))
    assert picker.info_text == "[b]a.png[/b]\n0 KB\n40x30 px"

    Loader.pause()  # b.jpg stays unloaded while the preview still holds a.png or the loading image
    try:
        picker._select_path(str(tree / "B.jpg"))
        clock.step(0.15, frames=3)
        assert dimension_lines(picker) == []
    finally:
        Loader.resume()
    step_until(clock, lambda: dimension_lines(picker))
    kilobytes = f"{os.path.getsize(tree / 'B.jpg') / 1024:.0f}"
    assert picker.info_text == f"[b]B.jpg[/b]\n{kilobytes} KB\n60x20 px"

    picker._select_path(str(tree / "B.jpg"))  # the preview already holds it: no new load
    clock.step(0.15, frames=3)
    assert dimension_lines(picker) == ["60x20 px"]
