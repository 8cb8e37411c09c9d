"""How pictures are drawn: an image is one rectangle, with no stencil (which costs most of a frame
under a software renderer), the screen manager clips by a scissor box, and an animated avatar is
not drawn again for a frame with the same pixels as the one shown."""
import zipfile

import pytest

from support.kivy_env import step_until
from widgetset.helpers import write_png

STENCILS = {"StencilPush", "StencilUse", "StencilUnUse", "StencilPop"}


def instruction_names(*canvases):
    return {type(instruction).__name__ for canvas in canvases for instruction in canvas.children}


def picture_rectangle(image):
    from kivy.graphics import Rectangle
    return next(i for i in image.canvas.children if isinstance(i, Rectangle))


# A 40x20 picture; the box, and the rectangle drawn in it: pos, size, the part of the texture shown
# as (left, bottom, right, top) in its coordinates.
@pytest.mark.parametrize("fit_mode, box, drawn", [
    ("contain", (100, 100), ((0, 25), (100, 50), (0, 0, 1, 1))),
    ("fill", (100, 100), ((0, 0), (100, 100), (0, 0, 1, 1))),
    ("scale-down", (100, 100), ((30, 40), (40, 20), (0, 0, 1, 1))),
    ("cover", (100, 100), ((0, 0), (100, 100), (0.25, 0, 0.75, 1))),
    ("cover", (100, 20), ((0, 0), (100, 20), (0, 0.3, 1, 0.7))),
    ("cover", (80, 40), ((0, 0), (80, 40), (0, 0, 1, 1))),
])
def test_an_image_is_one_rectangle_cropped_by_its_texture_coordinates(ws, clock, tmp_path, fit_mode, box, drawn):
    image = ws.Image(source=write_png(tmp_path / "wide.png", 40, 20), fit_mode=fit_mode, size_hint=(None, None),
                     size=box, pos=(0, 0), nocache=True)
    clock.step()
    assert not instruction_names(image.canvas) & STENCILS
    rect = picture_rectangle(image)
    texture = image.texture
    (u0, v0), (u1, v1) = texture.tex_coords[:2], texture.tex_coords[4:6]
    left, bottom, right, top = drawn[2]
    expected = [u0 + left * (u1 - u0), v0 + bottom * (v1 - v0), u0 + right * (u1 - u0), v0 + bottom * (v1 - v0),
                u0 + right * (u1 - u0), v0 + top * (v1 - v0), u0 + left * (u1 - u0), v0 + top * (v1 - v0)]
    assert (tuple(rect.pos), tuple(rect.size)) == (pytest.approx(drawn[0]), pytest.approx(drawn[1]))
    assert list(rect.tex_coords) == pytest.approx(expected)
    assert rect.texture is texture


def test_the_screen_manager_clips_by_a_scissor_box(ws, clock, kivy_window, shown):
    from kivy.graphics import ScissorPush
    from kivy.uix.floatlayout import FloatLayout
    from kivy.uix.screenmanager import Screen, ScreenManager
    holder = shown(FloatLayout(size=kivy_window.size))
    manager = ScreenManager(size_hint=(None, None), size=(300, 200), pos=(40, 30))
    manager.add_widget(Screen(name="one"))
    holder.add_widget(manager)
    clock.step()
    assert not instruction_names(manager.canvas.before, manager.canvas, manager.canvas.after) & STENCILS
    box = next(i for i in manager.canvas.before.children if isinstance(i, ScissorPush))
    assert (box.x, box.y, box.width, box.height) == (40, 30, 300, 200)
    assert type(manager.canvas.after.children[-1]).__name__ == "ScissorPop"


def test_a_frame_with_the_pixels_shown_is_not_drawn_again(ws, clock, tmp_path):
    frames = [(255, 0, 0, 255), (255, 0, 0, 255), (0, 0, 255, 255)]  # the first pose held for two frames
    archive = tmp_path / "avatar.zip"
    with zipfile.ZipFile(archive, "w") as stored:
        for number, colour in enumerate(frames):
            stored.write(write_png(tmp_path / f"frame_{number}.png", 4, 4, colour), f"frame_{number:04d}.png")
    image = ws.RobustImage(source=str(archive), anim_delay=1000, nocache=True)  # the test moves the frames
    step_until(clock, lambda: image._coreimage is not None and image._coreimage.image is not None and len(image._coreimage.image.textures) == 3)
    core = image._coreimage
    textures = core.image.textures
    core._anim_index = 0
    core._anim()
    assert image.texture is textures[0]
    shown = []
    image.bind(texture=lambda _, texture: shown.append(textures.index(texture)))
    for _ in range(6):  # frames 1, 2, 0, 1, 2, 0
        core._anim()
    assert shown == [2, 0, 2, 0]
    assert image.texture is textures[0]


def test_the_rules_of_kivys_own_image_kinds_still_apply(ws, clock):
    # The text input's selection handles, as touch screens show them: tinted and kept whole.
    from kivy.uix.textinput import Selector, TextInput
    handle = Selector(target=TextInput())
    assert (handle.fit_mode, list(handle.color)) == ("contain", pytest.approx([148 / 255, 208 / 255, 230 / 255, 1]))
    assert not instruction_names(handle.canvas) & STENCILS


def test_an_animation_whose_picture_is_swapped_for_the_broken_image_shows_it(ws, clock, tmp_path):
    # A failed download hands the loader's broken-image picture (no frame data kept) to an image
    # whose "loading" animation is still running.
    from kivy.loader import Loader
    archive = tmp_path / "avatar.zip"
    with zipfile.ZipFile(archive, "w") as stored:
        for number, colour in enumerate([(255, 0, 0, 255), (0, 0, 255, 255)]):
            stored.write(write_png(tmp_path / f"frame_{number}.png", 4, 4, colour), f"frame_{number:04d}.png")
    image = ws.RobustImage(source=str(archive), anim_delay=1000, nocache=True)
    step_until(clock, lambda: image._coreimage is not None and image._coreimage.image is not None and len(image._coreimage.image.textures) == 2)
    core = image._coreimage
    core.image = Loader.error_image
    core._anim()
    assert image.texture is Loader.error_image.texture
