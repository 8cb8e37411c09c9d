import sys
from pathlib import Path

import pytest
from kivy import resources as kivy_resources


class ToolkitLookup:
    """Stands in for Kivy's resource_find: records what it is asked, answers from a table."""

    def __init__(self, answers=None):
        self.asked = []
        self.answers = answers or {}

    def __call__(self, name):
        self.asked.append(name)
        return self.answers.get(name)


@pytest.fixture
def assets(resfinder, tmp_path, monkeypatch):
    """A base directory tmp/QuorvCode with a few assets, and a toolkit lookup that finds nothing."""
    root = tmp_path.resolve()
    base = root / "QuorvCode"
    (base / "images").mkdir(parents=True)
    (base / "images" / "logo.png").write_bytes(b"png")
    (root / "beside.txt").write_text("beside the package")
    monkeypatch.setattr(resfinder, "_BASE", base)
    lookup = ToolkitLookup()
    monkeypatch.setattr(resfinder, "resource_find", lookup)
    monkeypatch.chdir(root)
    return base, lookup


def test_web_address_is_returned_untouched(resfinder, assets):
    base, lookup = assets
    assert resfinder.must_find("https://example.invalid//x ") == "https://example.invalid//x "
    assert lookup.asked == []


@pytest.mark.parametrize("relpath, found", [
    ("images/logo.png", "QuorvCode/images/logo.png"),
    (Path("images") / "logo.png", "QuorvCode/images/logo.png"),
    (" images\\\\logo.png ", "QuorvCode/images/logo.png"),
    ("QuorvCode/images/logo.png", "QuorvCode/images/logo.png"),  # through the parent of _BASE
    ("beside.txt", "beside.txt"),
    ("images", "QuorvCode/images"),
    ("images/../images/logo.png", "QuorvCode/images/logo.png"),
    ("/elsewhere/QuorvCode/images/logo.png", "QuorvCode/images/logo.png"),  # mapped by its package folder
])
def test_found_under_the_base_or_beside_it(resfinder, assets, relpath, found):
    base, lookup = assets
    result = resfinder.must_find(relpath)
    assert type(result) is str
    assert result == str(base.parent / found)
    assert lookup.asked == [str(relpath)]


def test_existing_absolute_path_anywhere_is_found_by_the_toolkit(resfinder, assets, tmp_path, monkeypatch):
    # Without a package folder an absolute POSIX path normalises to a relative name, so the
    # toolkit's lookup is what finds a file picked anywhere on the device.
    monkeypatch.setattr(resfinder, "resource_find", kivy_resources.resource_find)
    outside = tmp_path / "music" / "mine.mp3"
    outside.parent.mkdir()
    outside.write_bytes(b"")
    assert resfinder.must_find(str(outside)) == str(outside)
    assert resfinder.must_find(outside) == str(outside)


@pytest.mark.parametrize("answer, expected", [("kivy/answer.png", "kivy/answer.png"), ("", None), (None, None)])
def test_toolkit_answer_comes_before_the_base(resfinder, assets, answer, expected):
    base, lookup = assets
    lookup.answers["images/logo.png"] = answer
    result = resfinder.must_find("images/logo.png")
    assert result == (expected or str(base / "images" / "logo.png"))


def test_real_toolkit_lookup_finds_through_its_search_path(resfinder, assets, monkeypatch):
    base, lookup = assets
    monkeypatch.setattr(resfinder, "resource_find", kivy_resources.resource_find)
    added = base.parent / "kivy-path"
    added.mkdir()
    (added / "only-here.png").write_bytes(b"")
    monkeypatch.setattr(kivy_resources, "resource_paths", [str(added)] + kivy_resources.resource_paths)
    assert resfinder.must_find("only-here.png") == str(added / "only-here.png")


def test_ios_looks_in_the_installed_package_folders(resfinder, assets, tmp_path, monkeypatch):
    site = tmp_path / "app" / "lib" / "site-packages"
    (site / "QuorvCode" / "sound").mkdir(parents=True)
    (site / "QuorvCode" / "sound" / "deal.wav").write_bytes(b"")
    monkeypatch.setattr(sys, "path", [str(tmp_path / "nothing" / "site-packages"), str(site)])
    monkeypatch.setattr(sys, "platform", "ios")
    assert resfinder.must_find("sound/deal.wav") == str(site / "QuorvCode" / "sound" / "deal.wav")
    monkeypatch.setattr(sys, "platform", "linux")
    with pytest.raises(FileNotFoundError):
        resfinder.must_find("sound/deal.wav")


def message_for(base, relative, listing):
    expected = (base / relative).resolve()
    return "\n".join([f"Asset not found: {expected}", f"Also tried: {(base.parent / relative).resolve()}",
                      f"Directory contents of {expected.parent}:", listing])


def test_missing_asset_lists_the_expected_folder_sorted_by_code_point(resfinder, assets):
    base, lookup = assets
    for name in ["b.png", "B.png", "a.png", "\u00e9.png", "_x"]:
        (base / "images" / name).write_bytes(b"")
    with pytest.raises(FileNotFoundError) as raised:
        resfinder.must_find("images/none.png")
    assert str(raised.value) == message_for(base, "images/none.png",
                                            "B.png, _x, a.png, b.png, logo.png, \u00e9.png")
    assert raised.value.args == (str(raised.value),)


@pytest.mark.parametrize("setup, listing", [
    ("empty", ""),
    ("missing", "<unreadable>"),
    ("file", "<unreadable>"),
])
def test_missing_asset_in_an_empty_missing_or_unlistable_folder(resfinder, assets, setup, listing):
    base, lookup = assets
    if setup == "empty":
        (base / "cards").mkdir()
    elif setup == "file":
        (base / "cards").write_text("not a folder")
    with pytest.raises(FileNotFoundError) as raised:
        resfinder.must_find("cards/back.png")
    message = str(raised.value)
    assert message == message_for(base, "cards/back.png", listing)
    assert message.split("\n")[-1] == listing
    assert not message.endswith("\n") or listing == ""


def test_must_find_reads_base_at_each_call(resfinder, assets, tmp_path, monkeypatch):
    base, lookup = assets
    other = tmp_path / "other"
    other.mkdir()
    (other / "x.txt").write_text("")
    monkeypatch.setattr(resfinder, "_BASE", other)
    assert resfinder.must_find("x.txt") == str(other / "x.txt")
    assert resfinder.join("x.txt") == other / "x.txt"


def test_join(resfinder, assets):
    base, lookup = assets
    assert resfinder.join() == base
    assert resfinder.join("images", Path("cards") / "x.png") == base / "images" / "cards" / "x.png"
    assert resfinder.join("images", "..", "fonts") == base / "fonts"
    assert resfinder.join("images", "/abs", "y") == Path("/abs/y")
    assert isinstance(resfinder.join("a"), Path)
    with pytest.raises(TypeError):
        resfinder.join(parts="images")


def test_init_adds_every_folder_in_order(resfinder, assets, monkeypatch):
    base, lookup = assets
    added = []
    monkeypatch.setattr(kivy_resources, "resource_add_path", added.append)
    monkeypatch.setattr(resfinder, "APP_NAME", "ostrelle")
    monkeypatch.setattr(sys, "_MEIPASS", "/bundle/./unpacked/", raising=False)
    resfinder.init_kivy_resources("QuorVan", extra_paths=["extra//one/", Path("two")])
    exe_dir = str(Path(sys.executable).resolve().parent)
    subdirs = ["QuorvCode", "fonts", "images", "cards", "avatars", "bgmusic", "sound", "locales", "data", "logs"]
    assert added == ([str(base)] + [str(base / name) for name in subdirs] +
                     ["/bundle/./unpacked/", "/bundle/unpacked/_internal", "/bundle/unpacked/_internal/QuorvCode",
                      exe_dir, "extra/one", "two"])
    assert resfinder.APP_NAME == "quorvan"
    assert resfinder._BASE == base


@pytest.mark.parametrize("app_name", [None, ""])
def test_init_without_a_name_keeps_app_name_and_adds_nothing_extra(resfinder, assets, monkeypatch, app_name):
    base, lookup = assets
    added = []
    monkeypatch.setattr(kivy_resources, "resource_add_path", added.append)
    monkeypatch.setattr(resfinder, "APP_NAME", "ostrelle")
    monkeypatch.delattr(sys, "_MEIPASS", raising=False)
    resfinder.init_kivy_resources(app_name, [])
    assert resfinder.APP_NAME == "ostrelle"
    assert added[-1] == str(Path(sys.executable).resolve().parent)
    assert len(added) == 12


def test_init_without_the_toolkit_call_only_sets_the_name(resfinder, assets, monkeypatch):
    monkeypatch.delattr(kivy_resources, "resource_add_path")
    monkeypatch.setattr(resfinder, "APP_NAME", "ostrelle")
    resfinder.init_kivy_resources(app_name="Quorvan")
    assert resfinder.APP_NAME == "quorvan"
    with pytest.raises(TypeError):
        resfinder.init_kivy_resources("a", None, "third")
