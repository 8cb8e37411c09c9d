"""Every asset the application names is found by the asset lookup and is what its users expect of it."""
import io
import re
import zipfile

import pytest
from PIL import Image

from assets.helpers import (ASSET_FOLDERS, DEFAULT_AVATARS, NAMED_ASSETS, NAMED_FOLDERS, PACKAGE, TITLE_COUNT,
                            files_with_suffix, read_json)
from QuorvCode import resfinder

COMMITTED_BUDGET = 15 * 1024 * 1024


@pytest.mark.parametrize("name", NAMED_ASSETS + NAMED_FOLDERS)
def test_named_asset_is_found(name):
    found = resfinder.must_find(name)
    assert found.replace("\\", "/").endswith(name)


def test_every_json_file_parses():
    for path in files_with_suffix(".json"):
        assert isinstance(read_json(path.relative_to(PACKAGE)), dict), path


def test_version_text():
    assert (PACKAGE / "data" / "VERSION").read_text(encoding="utf-8").strip() == "1.1"


def test_one_belt_per_title(language_files):
    titles = language_files["ENG"]["player_level_titles"]
    belts = sorted(int(re.fullmatch(r"title_belt_(\d+)\.png", p.name).group(1))
                   for p in (PACKAGE / "images").glob("title_belt_*.png"))
    assert belts == list(range(1, len(titles) + 1)) == list(range(1, TITLE_COUNT + 1))


def test_committed_assets_stay_small():
    total = sum(p.stat().st_size for folder in ASSET_FOLDERS for p in (PACKAGE / folder).rglob("*")
                if p.is_file() and p.suffix != ".ttf")
    assert total < COMMITTED_BUDGET


def frame_names(path):
    with zipfile.ZipFile(path) as archive:
        return archive.namelist()


@pytest.mark.parametrize("path", files_with_suffix(".png"), ids=lambda p: str(p.relative_to(PACKAGE)))
def test_png_loads_with_kivy(kivy_window, path):
    from kivy.core.image import Image as CoreImage
    image = CoreImage(str(path))
    assert image.width > 0 and image.height > 0


@pytest.mark.parametrize("path", files_with_suffix(".zip"), ids=lambda p: str(p.relative_to(PACKAGE)))
def test_animation_plays_every_frame_in_order(kivy_window, path):
    from kivy.core.image import ImageLoader
    names = frame_names(path)
    assert len(names) > 1
    assert names == [f"frame_{i:04d}.png" for i in range(len(names))]
    # The loader itself: an image made from a cached name would hold the cached texture only.
    frames = ImageLoader.load(str(path), nocache=True)._data
    assert len(frames) == len(names)
    assert len({(frame.width, frame.height) for frame in frames}) == 1
    with zipfile.ZipFile(path) as archive:
        pictures = [archive.read(name) for name in names]
    assert len(set(pictures)) > 1, "an animation whose frames are all alike"


def test_avatar_folder_fills_the_choice_grid():
    offered = [p.name for p in (PACKAGE / "avatars").iterdir()
               if p.name.lower().startswith("avatar_") and p.name.lower().endswith(".zip")]
    assert set(DEFAULT_AVATARS) <= set(offered)
    assert len(offered) >= 2 * 11, "at least two full rows of the eleven-column grid"
    assert sorted(offered) == sorted(p.name for p in (PACKAGE / "avatars").iterdir())


@pytest.mark.parametrize("path", [PACKAGE / "images" / "empty.png", PACKAGE / "cards" / "empty.png"],
                         ids=["images", "cards"])
def test_blank_image_shows_nothing(path):
    assert Image.open(path).convert("RGBA").getextrema()[3] == (0, 0)


def test_default_avatars_differ():
    first_frames = []
    for name in DEFAULT_AVATARS:
        with zipfile.ZipFile(PACKAGE / "avatars" / name) as archive:
            first_frames.append(Image.open(io.BytesIO(archive.read("frame_0000.png"))).convert("RGBA").tobytes())
    assert len(set(first_frames)) == len(DEFAULT_AVATARS)

