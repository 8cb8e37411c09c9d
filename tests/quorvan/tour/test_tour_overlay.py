"""TourOverlay: its hidden and shown states, the panel layout, the highlight layer, modal touches
and the two buttons."""
import math

import pytest
from kivy.graphics import BindTexture
from kivy.metrics import dp
from kivy.uix.label import Label
from kivy.uix.widget import Widget


def hidden_state(overlay):
    return (overlay.visible, overlay.intercept_touches, overlay.opacity, overlay.disabled,
            tuple(overlay.size), tuple(overlay.pos), len(overlay.canvas.after.children))


HIDDEN = (False, False, 0, True, (0, 0), (-10000, -10000), 0)


def highlight(overlay):
    """The drawing instructions of canvas.after (Kivy adds a texture binding before each shape)."""
    return [i for i in overlay.canvas.after.children if not isinstance(i, BindTexture)]


def test_hidden_after_construction(quorvan, kivy_window):
    overlay = quorvan.TourOverlay()
    assert hidden_state(overlay) == HIDDEN
    assert (overlay._on_next, overlay._on_skip) == (None, None)
    assert (overlay.language, overlay.btn_skip.text, overlay.btn_next.text) == ("ENG", "Skip", "Next")
    assert overlay.text == "" and list(overlay.target_rect) == [0, 0, 0, 0] and overlay.pad == 12
    assert overlay.panel in overlay.children and overlay.msg.parent is overlay.panel


@pytest.mark.parametrize("language, skip, next_, done", [
    ("CHN", "跳过", "下一步", "完成"),
    ("ENG", "Skip", "Next", "Done"),
    ("chn", "Skip", "Next", "Done"),
    ("", "Skip", "Next", "Done"),
])
def test_button_texts_by_language(quorvan, kivy_window, language, skip, next_, done):
    overlay = quorvan.TourOverlay(language)  # the language may come by position
    assert (overlay.btn_skip.text, overlay.btn_next.text) == (skip, next_)
    overlay.show_step((10, 10, 50, 50), "last", is_last=True)
    assert overlay.btn_next.text == done
    overlay.set_language(language)  # relabels Next even while the last step shows
    assert overlay.btn_next.text == next_
    assert overlay._tr("no such key") == "no such key"


def test_set_language_switches_both_buttons(quorvan, kivy_window):
    overlay = quorvan.TourOverlay(language="CHN")
    overlay.set_language("ENG")
    assert (overlay.language, overlay.btn_skip.text, overlay.btn_next.text) == ("ENG", "Skip", "Next")
    assert overlay._tr("done") == "Done"


def test_constructor_arguments(quorvan, kivy_window):
    overlay = quorvan.TourOverlay(language="CHN", pad=20)
    assert overlay.pad == 20 and overlay.language == "CHN"
    with pytest.raises(TypeError):
        quorvan.TourOverlay("ENG", "extra")
    with pytest.raises(TypeError):
        quorvan.TourOverlay("ENG", language="CHN")


def test_show_step_and_hide_round_trip(stage):
    overlay = stage.overlay
    overlay.show_step([10, 20, 30, 40], "First", location="left")
    assert (overlay.visible, overlay.intercept_touches, overlay.opacity, overlay.disabled) == (True, True, 1, False)
    assert tuple(overlay.size) == tuple(stage.root.size) and tuple(overlay.pos) == tuple(stage.root.pos)
    assert list(overlay.target_rect) == [10, 20, 30, 40]
    assert overlay.text == "First" and overlay.panel_location == "bottom"
    assert overlay.btn_next.text == "Next"
    overlay.show_step((10, 20, 30, 40), "Last", is_last=True, location="top")
    assert overlay.panel_location == "top" and overlay.btn_next.text == "Done"
    overlay.show_step((10, 20, 30, 40), "Again")
    assert overlay.btn_next.text == "Next"

    def on_next():
        pass
    overlay.set_callbacks(on_next, None)
    overlay.hide()
    assert hidden_state(overlay) == HIDDEN
    assert overlay._on_next is on_next and overlay.panel.parent is overlay
    overlay.hide()
    assert hidden_state(overlay) == HIDDEN


def test_the_panel_goes_off_screen_with_the_hidden_overlay(stage):
    overlay = stage.overlay
    overlay.show_step([10, 20, 30, 40], "First")
    stage.run(0.1)
    assert overlay.panel.collide_point(*overlay.panel.center)
    overlay.hide()
    stage.run(0.1)
    assert tuple(overlay.panel.pos) == (-10000, -10000)
    shown = [widget for widget in overlay.panel.walk() if widget.width and widget.height]
    assert shown and all(widget.right <= 0 and widget.top <= 0 for widget in shown)


def test_show_step_takes_its_flags_by_name_only(stage):
    with pytest.raises(TypeError):
        stage.overlay.show_step((1, 2, 3, 4), "text", True)


def test_without_a_parent_the_window_is_the_overlay(quorvan, kivy_window):
    overlay = quorvan.TourOverlay()
    overlay.show_step((5, 5, 20, 20), "alone")
    assert tuple(overlay.size) == tuple(kivy_window.size) and tuple(overlay.pos) == (0, 0)


def test_same_step_again_still_redraws(stage):
    overlay = stage.overlay
    overlay.show_step((100, 100, 50, 50), "Same")
    overlay.canvas.after.clear()
    overlay.show_step((100, 100, 50, 50), "Same")
    assert len(highlight(overlay)) == 7


@pytest.fixture
def board(quorvan, kivy_window, package_fonts, on_window):
    """An overlay on a 1000 x 800 parent at the table font size 20 (density 1 in the tests)."""
    assert dp(1) == 1
    quorvan.GameScreen.font_size = 20
    parent = on_window(Widget(size_hint=(None, None), size=(1000, 800)))
    overlay = quorvan.TourOverlay()
    parent.add_widget(overlay)
    return overlay


def drawn(window):
    window.dispatch("on_draw")  # a line builds its shape when it is drawn


def pill_height(board, font_size=20):
    """1.2 x the font size, or the taller of the Skip and Next texts at that size where it is taller."""
    tallest = 0
    for button in (board.btn_skip, board.btn_next):
        text = Label(text=button.lbl.text, font_size=font_size, font_name=button.lbl.font_name, bold=button.lbl.bold)
        text.texture_update()
        tallest = max(tallest, text.texture_size[1])
    return max(1.2 * font_size, tallest)


def test_panel_layout_is_applied_to_the_widgets(board):
    board.show_step((400, 400, 100, 50), "Tap to change language.")
    assert tuple(board.btn_skip.size) == tuple(board.btn_next.size) == (80, pill_height(board))
    assert board.btn_skip.font_size == board.btn_next.font_size == 20
    assert board.panel.width == pytest.approx(472.32)
    assert board.msg.text == "Tap to change language." and board.msg.font_size == 20
    assert board.msg.text_size[0] == pytest.approx(468.32) and board.msg.text_size[1] is None
    assert (board.msg.halign, board.msg.valign, list(board.msg.padding), board.msg.line_height) == \
        ("left", "top", [1, 1, 1, 1], 0.9)
    label_h = board.msg.height
    assert label_h == 40  # one line is lower than 2 F
    assert board.panel.height == pytest.approx(4 + label_h + 4 + pill_height(board) + 8)
    assert board.panel.x == pytest.approx(450 - 472.32 / 2)
    assert board.panel.y == pytest.approx(400 - board.panel.height - 22)
    # canvas instructions keep single-precision floats
    assert list(board._bg_rect.pos) == pytest.approx(list(board.panel.pos))
    assert list(board._bg_rect.size) == pytest.approx(list(board.panel.size))
    drawn(board.get_parent_window())
    assert list(board._bg_border.rounded_rectangle)[:4] == pytest.approx(list(board.panel.pos) + list(board.panel.size))


def test_a_new_text_is_measured_in_the_same_pass(board):
    long_text = " ".join(["Game actions: wiew the trick history of the current round."] * 6)
    board.show_step((400, 400, 100, 50), long_text)
    tall = board.panel.height
    assert board.msg.height > 40 and tall == pytest.approx(16 + pill_height(board) + board.msg.height)
    board.show_step((400, 400, 100, 50), "Short.")
    assert board.panel.height == pytest.approx(56 + pill_height(board))


def test_a_hidden_redraw_only_empties_the_highlight(board):
    board.show_step((400, 400, 100, 50), "Shown")
    board.hide()
    panel = (tuple(board.panel.pos), tuple(board.panel.size))
    board.target_rect = [0, 0, 10, 10]
    board._redraw()
    assert highlight(board) == [] and (tuple(board.panel.pos), tuple(board.panel.size)) == panel


@pytest.mark.parametrize("target, location", [
    ((400, 400, 100, 50), "bottom"),
    ((400, 400, 100, 50), "top"),
    ((0, 0, 0, 0), "bottom"),
    ((900, 700, 80, 60), "top"),
])
def test_the_seven_highlight_instructions(board, target, location):
    board.show_step(target, "Step", location=location)
    drawn(board.get_parent_window())
    kinds = [type(i).__name__ for i in highlight(board)]
    assert kinds == ["Color", "Rectangle", "Color", "Line", "Color", "Line", "Triangle"]
    veil_colour, veil, frame_colour, frame, arrow_colour, shaft, head = highlight(board)
    assert list(veil_colour.rgba) == pytest.approx([0, 0, 0, 0.35])
    assert list(veil.pos) == pytest.approx(list(board.pos)) and list(veil.size) == pytest.approx([1000, 800])
    assert list(frame_colour.rgba) == list(arrow_colour.rgba) == pytest.approx([1, 1, 0, 0.95])
    assert list(frame.rectangle) == pytest.approx(list(target)) and frame.width == pytest.approx(dp(2))
    assert shaft.width == pytest.approx(dp(1.6)) and shaft.cap == "round"

    # The shaft starts on the panel edge named by the location and runs to the head's base; the
    # tip stops dp(6) short of the target's centre, the base is dp(16) wide.
    sx, sy, ex, ey = shaft.points
    panel = board.panel
    assert sx == pytest.approx(panel.center_x)
    assert sy == pytest.approx(panel.y if location == "top" else panel.top)
    tx, ty = target[0] + target[2] / 2, target[1] + target[3] / 2
    tip_x, tip_y, lx, ly, rx, ry = head.points
    assert math.dist((tip_x, tip_y), (tx, ty)) == pytest.approx(dp(6))
    assert math.dist((ex, ey), (tx, ty)) == pytest.approx(dp(22))
    assert ((lx + rx) / 2, (ly + ry) / 2) == pytest.approx((ex, ey))
    assert math.dist((lx, ly), (rx, ry)) == pytest.approx(dp(16))
    cross = (tip_x - sx) * (ty - sy) - (tip_y - sy) * (tx - sx)
    assert cross == pytest.approx(0, abs=1e-6)


def test_the_zero_target_on_a_tall_overlay(board):
    board.show_step((0, 0, 0, 0), "Zero")
    assert (board.panel.x, board.panel.y) == pytest.approx((12, 22))


TOUCH_CASES = [
    # visible, intercept_touches, where -> callback run, floor reached
    (True, True, "skip", "skip", False),
    (True, True, "next", "next", False),
    (True, True, "elsewhere", None, False),
    (True, True, "outside", None, True),
    (True, False, "skip", None, True),
    (True, False, "next", None, True),
    (True, False, "elsewhere", None, True),
    (True, False, "outside", None, True),
    (False, False, "skip", None, True),
    (False, False, "next", None, True),
    (False, False, "elsewhere", None, True),
    (False, False, "outside", None, True),
    (False, True, "next", None, True),
]


@pytest.mark.parametrize("visible, intercept, where, callback, floor_reached", TOUCH_CASES)
def test_touch_routing(stage, visible, intercept, where, callback, floor_reached):
    overlay = stage.overlay
    calls = []
    overlay.set_callbacks(lambda: calls.append("next"), lambda: calls.append("skip"))
    # The overlay covers the lower left 600 x 400 of the window, so there is an outside.
    stage.root.size_hint = (None, None)
    stage.root.size = (600, 400)
    overlay.show_step((250, 300, 100, 40), "Touch me")
    stage.clock.step(0, frames=2)
    points = {
        "skip": overlay.btn_skip.center,
        "next": overlay.btn_next.center,
        "elsewhere": (30, 380),
        "outside": (700, 500),
    }
    point = points[where]
    if not visible:
        overlay.hide()
    overlay.intercept_touches = intercept
    stage.tap(*point)
    stage.clock.step(0.05)
    assert calls == ([callback] if callback else [])
    assert bool(stage.floor.touched) == floor_reached


def test_next_twice_within_the_interval_acts_once(stage):
    overlay = stage.overlay
    calls = []
    overlay.set_callbacks(lambda: calls.append("next"), None)
    overlay.show_step((250, 300, 100, 40), "Twice")
    stage.clock.step(0, frames=2)
    stage.tap_widget(overlay.btn_next)
    stage.clock.step(0.2)
    stage.tap_widget(overlay.btn_next)
    assert calls == ["next"]
    stage.clock.step(0.2)
    stage.tap_widget(overlay.btn_next)
    assert calls == ["next", "next"]


def test_buttons_without_callbacks_do_nothing(stage):
    overlay = stage.overlay
    overlay.show_step((250, 300, 100, 40), "No callbacks")
    stage.clock.step(0, frames=2)
    stage.tap_widget(overlay.btn_skip)
    stage.clock.step(0.5)
    stage.tap_widget(overlay.btn_next)
    assert overlay.visible and not stage.floor.touched
