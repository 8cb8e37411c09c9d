"""A screen of tools/render_screens.py, drawn as the application draws it (its still layers kept
as one picture), shows what plain Kivy draws of it once it has settled: a kept picture that
missed a change would show the screen as it was before. tools/compare_screens.py --plain-against
checks every scene so; these two, whose widgets change most after they are first drawn, are
cheap enough to check in every run."""
import os
import sys

import pytest
from kivy.base import EventLoop
from kivy.graphics.opengl import GL_RGB, GL_UNSIGNED_BYTE, glReadPixels

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools"))
import render_screens  # noqa: E402

SCENES = {scene.name: scene for scene in render_screens.all_scenes()}


@pytest.mark.parametrize("name", [
    "table_mid_round",  # hand, trick boxes and labels redrawn by deferred steps
    "table_light_night",  # every colour of the table changed by a theme switch
])
def test_a_settled_screen_shows_what_plain_kivy_draws(quorvan, kivy_window, package_fonts, name):
    scene = SCENES[name]
    background = render_screens.shown_scene(quorvan, scene)
    try:
        kept = glReadPixels(0, 0, *kivy_window.size, GL_RGB, GL_UNSIGNED_BYTE)
        render_screens.relaid(background, plain=True)
        for _ in range(3):
            EventLoop.idle()
        plain = glReadPixels(0, 0, *kivy_window.size, GL_RGB, GL_UNSIGNED_BYTE)
    finally:
        render_screens.close_scene(quorvan, scene, background)
    if kept != plain:
        differing = sum(a != b for a, b in zip(kept, plain))
        pytest.fail(f"{differing} of {len(plain)} bytes differ from what plain Kivy draws")
