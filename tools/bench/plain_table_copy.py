"""A plain Kivy copy of a picture the game showed, as a Kivy developer would draw it: the parts
that stay still drawn once into an Fbo, and each frame that picture and the animated avatars
over it. It imports no module of the project: it reads a scene folder that the idle bench wrote
from the game's window (scene.json, still.rgb and the avatar files it names).

    scene.json  {"size": [w, h], "clearcolor": [r, g, b, a],
                 "pictures": [{"source": path, "anim_delay": s, "rgba": [...], "pos": [x, y],
                               "size": [w, h], "tex_coords": [8 numbers], "offset": [dx, dy],
                               "scissor": [x, y, w, h]}, ...]}
    still.rgb   the still layers as the game's window drew them, RGB rows from the bottom

The still picture is drawn once, so what it holds does not enter the idle figures: each frame
costs the window's clear, one window-sized picture and the avatars, as in the game. An avatar
frame with the same pixels as the frame shown is not drawn again, as the game does not.
"""
import json
import os


def build_scene(folder):
    """The window's canvas for the scene in `folder`; returns the avatars' core images (held)."""
    from kivy.core.image import Image as CoreImage
    from kivy.core.window import Window
    from kivy.graphics import (
        ClearBuffers, ClearColor, Color, Fbo, PopMatrix, PushMatrix, Rectangle, ScissorPop, ScissorPush,
        Translate)
    from kivy.graphics.texture import Texture

    with open(os.path.join(folder, "scene.json"), encoding="utf-8") as stream:
        scene = json.load(stream)
    size = tuple(scene["size"])
    Window.clearcolor = scene["clearcolor"]
    still = Texture.create(size=size, colorfmt="rgb")
    with open(os.path.join(folder, "still.rgb"), "rb") as stream:
        still.blit_buffer(stream.read(), colorfmt="rgb", bufferfmt="ubyte")
    fbo = Fbo(size=size)
    with fbo:
        ClearColor(*scene["clearcolor"])
        ClearBuffers()
        Color(1, 1, 1, 1)
        Rectangle(texture=still, size=size)
    held = []
    Window.canvas.add(fbo)  # rendered once, on the first frame, and never flagged again
    with Window.canvas:
        Color(1, 1, 1, 1)
        Rectangle(texture=fbo.texture, size=size)
        for picture in scene["pictures"]:
            x, y, width, height = picture["scissor"]
            ScissorPush(x=x, y=y, width=width, height=height)
            PushMatrix()
            Translate(*picture["offset"])
            Color(*picture["rgba"])
            rect = Rectangle(pos=picture["pos"], size=picture["size"], tex_coords=picture["tex_coords"])
            PopMatrix()
            ScissorPop()
            core = CoreImage(picture["source"])
            core.anim_delay = picture["anim_delay"]
            rect.texture = core.texture
            frames = [texture.pixels for texture in core.image.textures]
            core.bind(on_texture=lambda image, rect=rect, frames=frames: show_frame(image, rect, frames))
            core.anim_reset(True)
            held.append(core)
    return held


def show_frame(image, rect, frames):
    """The image's new frame on its rectangle, unless its pixels (`frames`, one per texture of
    the image) are those already shown."""
    textures = image.image.textures
    shown, new = rect.texture, image.texture
    if shown in textures and new in textures and frames[textures.index(shown)] == frames[textures.index(new)]:
        return
    rect.texture = new


def run(folder, on_frame_clock):
    """Runs the copy as a Kivy App until `on_frame_clock`, a clock callback, stops it."""
    from kivy.app import App
    from kivy.clock import Clock
    from kivy.uix.widget import Widget

    class PlainCopy(App):
        def build(self):
            self.held = build_scene(folder)
            return Widget()
    Clock.schedule_interval(on_frame_clock, 0.1)
    PlainCopy().run()
