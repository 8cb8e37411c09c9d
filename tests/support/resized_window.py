"""The session's real window resized as a person drags its corner.

resize_window(width, height)
    Resizes the window and waits for its resize event (on_window_resize rescales the table's
    sizes), then steps the clock past the table's refresh a moment later (update_ui) and
    through the frames that lay the screens out anew. The window gets its size back after
    the test.

The window stays drawn on the session's Xvfb screen: a size larger than the screen is laid
out and drawn all the same, but a screenshot of it cannot be trusted; read pixels of a
widget with export_as_image instead.
"""
import pytest

WINDOW_SIZES = [(800, 600), (400, 300), (360, 800), (720, 1600), (1080, 2400), (1920, 1080), (3840, 2160)]


def size_id(size):
    return "%dx%d" % size


def _wait_for_resize(quorvan, clock, size):
    from kivy.base import EventLoop
    width = size[0] / quorvan.INITIAL_WINDOW_SIZE[0]
    for _ in range(40):
        EventLoop.idle()
        if tuple(quorvan.Window.size) == tuple(size) and quorvan.GameScreen.scale_x == pytest.approx(width):
            break
    assert tuple(quorvan.Window.size) == tuple(size)
    clock.step(0.2)  # the table's refresh
    clock.step(0, frames=4)
    for _ in range(3):  # widgets redrawn in the last of them update their canvas in the next frames
        EventLoop.idle()


@pytest.fixture
def resize_window(quorvan, kivy_window, clock):
    original = tuple(kivy_window.size)

    def resize(width, height):
        kivy_window.size = (width, height)
        _wait_for_resize(quorvan, clock, (width, height))
    yield resize
    if tuple(kivy_window.size) != original:
        kivy_window.size = original
        _wait_for_resize(quorvan, clock, original)
