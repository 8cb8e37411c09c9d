"""ScalableCheckBox drawing and touch rules; RobustImage's single switch to its fallback."""
import threading
import time

import pytest
from kivy.metrics import dp

from support.kivy_env import step_until
from widgetset.helpers import approx_colour


class Touch:
    def __init__(self, x, y):
        self.pos = (x, y)


def drawn_box(ws, clock, **kwargs):
    box = ws.ScalableCheckBox(size_hint=(None, None), **kwargs)
    clock.step()
    return box


@pytest.mark.parametrize("size, border", [
    ((dp(32), dp(32)), dp(2)),
    ((dp(64), dp(64)), 2 * dp(2)),
    ((dp(64), dp(16)), max(1.0, dp(2) / 2)),  # the shorter side decides
    ((4, 4), 1.0),
    ((0, 0), 1.0),
])
def test_border_follows_the_shorter_side(ws, clock, size, border):
    box = drawn_box(ws, clock, size=size, active=True)
    assert box._border_line.width == pytest.approx(border)
    assert box._check_line.width == pytest.approx(border * 1.2)


def test_fill_border_and_check_mark_geometry(ws, clock, shown, kivy_window):
    box = shown(drawn_box(ws, clock, pos=(10, 20), size=(100, 40), active=True))
    kivy_window.dispatch("on_draw")  # a line builds its rectangle when drawn
    assert (tuple(box._fill_rect.pos), tuple(box._fill_rect.size)) == ((10, 20), (100, 40))
    assert list(box._border_line.rectangle) == [10, 20, 100, 40]
    pad = 0.18 * 40
    left, bottom, w, h = 10 + pad, 20 + pad, 100 - 2 * pad, 40 - 2 * pad
    assert list(box._check_line.points) == pytest.approx(
        [left + 0.1 * w, bottom + 0.45 * h, left + 0.38 * w, bottom + 0.2 * h, left + 0.9 * w, bottom + 0.8 * h])
    box.active = False
    assert list(box._check_line.points) == []


@pytest.mark.parametrize("disabled, fill, border, check", [
    (False, (0.9, 0.9, 0.1, 0.5), (0.9, 0.9, 0.1, 1), (0.2, 0.8, 0.2, 1)),
    (True, (0.6, 0.6, 0.6, 0.5), (0.6, 0.6, 0.6, 1), (0.6, 0.6, 0.6, 1)),
])
def test_colours_enabled_and_disabled(ws, clock, disabled, fill, border, check):
    box = drawn_box(ws, clock, size=(32, 32), active=True, disabled=disabled)
    assert box._fill_col.rgba == approx_colour(fill)
    assert box._border_col.rgba == approx_colour(border)
    assert box._check_col.rgba == approx_colour(check)
    box.fill_color = [0, 0, 1, 0.25]
    assert box._fill_col.rgba[3] == pytest.approx(0.25)


def test_first_drawing_waits_for_the_next_frame_and_unbound_changes_wait_too(ws, clock):
    box = ws.ScalableCheckBox(size_hint=(None, None), size=(dp(32), dp(32)))
    assert box._border_line.width == pytest.approx(1.0)  # the toolkit's default until drawn
    clock.step()
    assert box._border_line.width == pytest.approx(dp(2))
    box.border_width_dp = 4
    assert box._border_line.width == pytest.approx(dp(2))
    box.size = (dp(32), dp(33))
    assert box._border_line.width == pytest.approx(dp(4))


def test_plain_toggle(ws, clock):
    box = drawn_box(ws, clock, size=(40, 40))
    assert box.on_touch_down(Touch(20, 20)) is True and box.active is True
    assert box.on_touch_down(Touch(20, 20)) is True and box.active is False
    assert not box.on_touch_down(Touch(200, 20)) and box.active is False
    box.disabled = True
    box.on_touch_down(Touch(20, 20))
    assert box.active is False


def test_group_acts_as_radio_buttons_among_siblings(ws):
    from kivy.uix.boxlayout import BoxLayout
    row, other_row = BoxLayout(), BoxLayout()
    first, second, third = (ws.ScalableCheckBox(group="g", pos=(i * 50, 0), size=(40, 40)) for i in range(3))
    other_group = ws.ScalableCheckBox(group="h", active=True)
    plain = ws.ScalableCheckBox(active=True)
    cousin = ws.ScalableCheckBox(group="g", active=True)
    for box in (first, second, third, other_group, plain):
        row.add_widget(box)
    other_row.add_widget(cousin)
    first.active = True
    assert second.on_touch_down(Touch(70, 20)) is True
    assert [b.active for b in (first, second, third, other_group, plain, cousin)] == [False, True, False, True, True,
                                                                                     True]
    second.on_touch_down(Touch(70, 20))
    assert second.active is True  # a radio button is not cleared by touching it
    third.active = True  # from code: only this box changes
    assert second.active is True and third.active is True
    lone = ws.ScalableCheckBox(group="g", size=(40, 40))
    assert lone.on_touch_down(Touch(10, 10)) is True and lone.active is True


def test_fallback_switches_once_after_a_frame(ws, clock, red_png):
    image = ws.RobustImage(source="missing-avatar.png", fallback_source=red_png)
    image.dispatch("on_error", Exception("boom"))
    image.dispatch("on_error", Exception("again"))  # several errors before the next frame
    assert image.source == "missing-avatar.png"
    switches = []
    image.bind(source=lambda _, value: switches.append(value))
    clock.step()
    assert image.source == red_png and switches == [red_png] and image._in_fallback is False
    image.dispatch("on_error", Exception("the fallback failed too"))
    clock.step()
    assert switches == [red_png]
    image.source = "another-missing.png"
    image.dispatch("on_error", Exception("boom"))
    clock.step()
    assert image.source == red_png


def test_a_source_that_names_no_file_ends_on_the_fallback(ws, clock, red_png):
    image = ws.RobustImage(source="avatar.zip", fallback_source=red_png)
    clock.step()
    assert image.source == red_png
    image.source = "/media/avatars/1/avatar.zip"
    clock.step()
    assert image.source == red_png
    end = time.monotonic() + 10
    while image.texture is None or tuple(image.texture.size) != (8, 8):
        assert time.monotonic() < end, "the fallback did not load"
        time.sleep(0.01)
        clock.step(0.02)


def test_without_fallback_the_image_blanks_out(ws, clock, red_png):
    from kivy.core.image import Image as CoreImage
    image = ws.RobustImage(source="broken.png")
    image.texture = CoreImage(red_png).texture
    image.dispatch("on_error", Exception("boom"))
    clock.step()
    assert image.texture is None and image.source == "broken.png"


def test_failing_assignment_still_leaves_the_switch(ws, red_png):
    image = ws.RobustImage(source="a.png", fallback_source=red_png)
    seen = []

    def refuse(_, value):
        seen.append(image._in_fallback)
        raise RuntimeError("no")
    image.bind(source=refuse)
    with pytest.raises(RuntimeError):
        image._apply_fallback()
    assert seen == [True] and image._in_fallback is False


@pytest.fixture(autouse=True)
def site_of_the_standin(request, monkeypatch):
    """Pictures on the stand-in's plain http origin are taken as the site's own."""
    if "http_standin" in request.fixturenames:
        ws = request.getfixturevalue("ws")
        monkeypatch.setattr(ws.RobustImage, "site_address", request.getfixturevalue("http_standin").url)


def until_shown(image, clock, size=(8, 8)):
    end = time.monotonic() + 10
    while image.texture is None or tuple(image.texture.size) != size:
        assert time.monotonic() < end, "no fallback"
        time.sleep(0.01)
        clock.step(0.02)


def test_a_failed_download_ends_on_the_fallback(ws, clock, red_png, http_standin):
    http_standin.script("GET", "/avatar.png", status=404, repeat=True)
    image = ws.RobustImage(source=http_standin.url + "/avatar.png", fallback_source=red_png, nocache=True)
    until_shown(image, clock)
    assert image.source == red_png


def test_an_address_that_failed_before_ends_on_the_fallback_every_time(ws, clock, red_png, http_standin):
    """The image loader keeps its broken-image picture for an address that failed and hands it
    over the next time, loaded and without an error."""
    from kivy.loader import Loader
    address = http_standin.url + "/avatar.png"
    http_standin.script("GET", "/avatar.png", status=404, repeat=True)
    first = ws.RobustImage(source=address, fallback_source=red_png)
    until_shown(first, clock)
    for again in (ws.RobustImage(source=address, fallback_source=red_png), first):
        again.source = address
        assert again.texture is Loader.error_image.texture  # served from the loader's cache
        clock.step()
        until_shown(again, clock)
        assert again.source == red_png
    assert len(http_standin.requests_to("/avatar.png")) == 1


def test_an_image_asking_for_an_address_in_the_frame_it_failed_ends_on_the_fallback(ws, clock, red_png,
                                                                                    http_standin):
    """The loader reports the failure to the images that asked so far, and hands its broken-image
    picture, as loaded and without an error, to one that asks before the next frame."""
    from kivy.loader import Loader
    address = http_standin.url + "/friend-avatar.png"
    http_standin.script("GET", "/friend-avatar.png", status=404, repeat=True)
    answer = http_standin.hold("GET", "/friend-avatar.png")
    first = ws.RobustImage(source=address, fallback_source=red_png)
    failed = threading.Event()
    first.bind(on_error=lambda *_: failed.set())
    step_until(clock, lambda: http_standin.requests_to("/friend-avatar.png"))
    answer.set()
    step_until(clock, failed.is_set)  # the download's outcome reaches the loader at a frame; it reports on its thread
    second = ws.RobustImage(source=address, fallback_source=red_png)
    step_until(clock, lambda: second.texture is Loader.error_image.texture or second.source == red_png)
    clock.step()
    assert second.source == red_png
    for image in (first, second):
        until_shown(image, clock)
        assert image.source == red_png
    assert len(http_standin.requests_to("/friend-avatar.png")) == 1
