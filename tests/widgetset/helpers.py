"""Helpers of the widget kit tests."""
import contextlib
import struct
import zlib

import pytest


def write_png(path, width, height, rgba=(255, 0, 0, 255)):
    """A plain RGBA PNG of one colour."""
    row = b"\x00" + bytes(rgba) * width
    raw = row * height

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw))
                     + chunk(b"IEND", b""))
    return str(path)


def approx_colour(values, abs=1e-4):
    return pytest.approx(list(values), abs=abs)


def drawn(canvas):
    """The instructions of a canvas, without the texture bindings Kivy adds for each shape."""
    return [i for i in canvas.children if type(i).__name__ != "BindTexture"]


def _inventory(widget):
    after = drawn(widget.canvas.after)  # made on first use, so before listing the canvas
    groups = (drawn(widget.canvas.before), drawn(widget.canvas), after, widget.children)
    return [[id(i) for i in group] for group in groups]


@contextlib.contextmanager
def no_new_instructions(widget):
    """Asserts that the block creates no canvas instruction and no child on the widget."""
    before = _inventory(widget)
    yield
    assert _inventory(widget) == before


def line_box(line):
    """(x, y, width, height) of a rounded-rectangle line: Kivy reports it once the window has drawn."""
    from kivy.core.window import Window
    Window.dispatch("on_draw")
    shape = line.rounded_rectangle
    return None if shape is None else tuple(shape[:4])
