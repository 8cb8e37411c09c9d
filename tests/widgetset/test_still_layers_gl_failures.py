"""When the driver cannot keep or put back the window's still picture (too old a GL, its objects
lost with the context, a size it cannot take), the window draws every layer itself: what it shows
stays what plain Kivy draws, in the very frame of the failure too. Each case runs in a fresh
process, whose GL objects it may destroy."""
import json

import pytest

from support.fresh_python import run_fresh_python

SCENE = """
import ctypes, json
from kivy.base import EventLoop
EventLoop.ensure_window()
window = EventLoop.window
from kivy.clock import Clock
from kivy.graphics.context import get_context
from kivy.resources import resource_add_path
import os, QuorvCode
from QuorvCode import widgetset as ws
from support.kivy_env import SteppedClock
resource_add_path(os.path.join(os.path.dirname(QuorvCode.__file__), "fonts"))
from widgetset import test_still_layers
from widgetset.test_still_layers import draw, plain_then_cached, table

gl = ctypes.CDLL("libGL.so.1")


def pixels(window):
    # read here: Kivy's own read of a large window spoils the first bytes
    width, height = window.size
    buffer = ctypes.create_string_buffer(width * height * 3)
    gl.glPixelStorei(0x0D05, 1)  # GL_PACK_ALIGNMENT
    gl.glReadPixels(0, 0, width, height, 0x1907, 0x1401, buffer)  # GL_RGB, GL_UNSIGNED_BYTE
    return buffer.raw


test_still_layers.pixels = pixels
clock = SteppedClock(Clock)
root, _, _ = table(ws)
window.add_widget(root)
draw(clock)


def lose_gl_objects():
    # what a lost context does to the framebuffers and renderbuffers made in it
    for kind in ("Framebuffer", "Renderbuffer"):
        exists, delete = getattr(gl, "glIs" + kind), getattr(gl, "glDelete" + kind + "s")
        exists.restype = ctypes.c_ubyte
        for name in range(1, 4096):
            if exists(ctypes.c_uint(name)):
                delete(1, ctypes.byref(ctypes.c_uint(name)))


def frame():
    window.canvas.ask_update()  # a frame in which the still layers changed nothing
    EventLoop.idle()
    return pixels(window)


def the_change():
    {change}


the_change()
first_frame = frame()
later = frame()
cached = root._still_layers._fbo is not None
window.remove_widget(root)
plain, _ = plain_then_cached(window, clock, root)
print(json.dumps({{"first frame": first_frame == plain, "later": later == plain, "cached": cached}}))
"""


def run_scene(change, **environment):
    printed = run_fresh_python(SCENE.format(change=change), **environment)
    return json.loads(printed.splitlines()[-1])


@pytest.mark.parametrize("change, environment, still_cached", [
    ("lose_gl_objects()", {}, False),  # lost without notice: drawn without the copy from then on
    ("lose_gl_objects(); get_context().reload()", {}, True),  # made anew as Kivy makes its own
    ("window.size = (16500, 60); draw(clock)", {}, False),  # wider than this driver's renderbuffers
    ("pass", {"MESA_GL_VERSION_OVERRIDE": "2.1", "MESA_EXTENSION_OVERRIDE": "-GL_ARB_framebuffer_object"}, False),
], ids=["context lost", "context lost and made anew", "a window too wide", "GL without framebuffer blits"])
def test_the_window_is_drawn_whole_when_its_picture_cannot_be_kept(change, environment, still_cached):
    assert run_scene(change, **environment) == {"first frame": True, "later": True, "cached": still_cached}
