"""LabeledProgressBar, ColoredSwitch and CustomDivider."""
import pytest
from kivy.uix.boxlayout import BoxLayout

from widgetset.helpers import approx_colour, drawn, no_new_instructions


@pytest.mark.parametrize("value, maximum, fill, text", [
    (0, 100, 0, "0/100"),
    (30, 120, 100, "30/120"),
    (12.0, 100, 48, "12.0/100"),
    (12.5, 100, 50, "12.5/100"),
    (150, 100, 400, "150/100"),
    (-5, 100, 0, "-5/100"),
    (0.5, 0, 200, "0.5/0"),
    (3, 0, 400, "3/0"),
])
def test_fill_and_numbers(ws, clock, value, maximum, fill, text):
    bar = ws.LabeledProgressBar(value=value, max=maximum, size=(400, 40), pos=(5, 7))
    assert bar.label.text == ""  # drawn on the next tick
    clock.step()
    assert tuple(bar.bar_rect.size) == pytest.approx((fill, 40)) and tuple(bar.bar_rect.pos) == (5, 7)
    assert tuple(bar.bg_rect.size) == (400, 40) and tuple(bar.bg_rect.pos) == (5, 7)
    assert bar.label.text == text
    assert bar.label.font_size == 16 and tuple(bar.label.size) == (400, 40) and tuple(bar.label.pos) == (5, 7)
    assert tuple(bar.label.text_size) == (400, 40) and (bar.label.halign, bar.label.valign) == ("right", "middle")


@pytest.mark.parametrize("size", [(95, 165), (60, 300), (40, 40)])
def test_numbers_on_a_bar_narrow_for_its_height_stay_on_one_line(ws, clock, size):
    # The records popup on a phone gives the bar a tall, narrow box: 0.4 of its height would
    # wrap "30/2200" over two lines, each cut by the box.
    bar = ws.LabeledProgressBar(value=30, max=2200, size=size)
    clock.step()
    assert bar.label.text == "30/2200" and 0 < bar.label.font_size <= 0.4 * size[1]
    bar.label.text_size = (None, None)  # the text on one line, at the size the bar gave it
    bar.label.texture_update()
    width, height = bar.label.texture_size
    assert width <= size[0] and height <= size[1]


def test_new_bar_is_empty_white_on_dark_grey(ws, clock):
    bar = ws.LabeledProgressBar()
    clock.step()
    assert bar.label.text == "0/100" and bar.bar_rect.size[0] == 0
    assert list(bar.label.color) == [1, 1, 1, 1] and list(bar.bg_color_instr.rgba) == [0.2, 0.2, 0.2, 1]
    assert list(bar.bar_color_instr.rgba) == approx_colour(ws.BTN_ACCENT)
    assert drawn(bar.canvas.before) == [bar.bg_color_instr, bar.bg_rect, bar.bar_color_instr, bar.bar_rect]
    assert [list(r) for r in bar.bg_rect.radius] == [[10, 10]] * 4


def test_text_replaces_the_numbers_at_the_next_refresh(ws, clock):
    bar = ws.LabeledProgressBar(value=3)
    clock.step()
    bar.text = "Level 2"
    assert bar.label.text == "3/100"
    bar.value = 4
    assert bar.label.text == "Level 2"
    bar.text = ""
    bar.max = 50
    assert bar.label.text == "4/50"


def test_colour_setters_recolour_at_once(ws, clock):
    bar = ws.LabeledProgressBar()
    clock.step()
    colour = [0.1, 0.8, 0.3, 1]
    with no_new_instructions(bar):
        bar.set_bar_color(tuple(colour))
        bar.set_text_color((0, 0, 0, 1))
    assert list(bar.bar_color_instr.rgba) == colour and list(bar.label.color) == [0, 0, 0, 1]
    colour[0] = 0.9
    assert list(bar.bar_color) == [0.1, 0.8, 0.3, 1]


def switch_drawing(switch):
    colour, track, knob_colour, knob = drawn(switch.canvas)
    return {"track": list(colour.rgba), "radius": [list(r) for r in track.radius], "knob": list(knob_colour.rgba),
            "knob_pos": tuple(knob.pos), "knob_size": tuple(knob.size)}


@pytest.mark.parametrize("size, active, knob_pos, radius", [
    ((100, 40), False, (10, 22), [20, 20]),
    ((100, 40), True, (74, 22), [20, 20]),
    ((40, 100), False, (10, 52), [50, 50]),
    ((40, 100), True, (14, 52), [50, 50]),
])
def test_switch_track_and_knob(ws, size, active, knob_pos, radius):
    switch = ws.ColoredSwitch(size=size, pos=(10, 20), active=active)
    drawing = switch_drawing(switch)
    assert drawing["knob_pos"] == pytest.approx(knob_pos) and drawing["knob_size"] == pytest.approx((36, 36))
    assert drawing["radius"] == [radius] * 4 and drawing["knob"] == [1, 1, 1, 1]
    assert drawing["track"] == (approx_colour(ws.BTN_ACCENT) if active else [0.7, 0.7, 0.7, 1])


def test_switch_redraws_at_once_when_its_state_changes(ws):
    switch = ws.ColoredSwitch(size=(100, 40), pos=(0, 0))
    switch.active = True
    assert switch_drawing(switch)["knob_pos"] == pytest.approx((64, 2))
    assert len(drawn(switch.canvas)) == 4


def test_switch_colours(ws):
    own = [0.9, 0.2, 0.2, 1]
    assert ws.ColoredSwitch(color=own).active_color is own
    default = ws.ColoredSwitch()
    assert default.active_color == list(ws.BTN_ACCENT) and default.active_color is not ws.ColoredSwitch().active_color
    switch = ws.ColoredSwitch(size=(100, 40), active=True)
    switch.set_bg_color((0, 1, 0, 1))
    assert switch_drawing(switch)["track"] == approx_colour(ws.BTN_ACCENT)  # shown at the next redraw
    switch.active = False
    assert switch_drawing(switch)["track"] == [0.7, 0.7, 0.7, 1]
    switch.active = True
    assert switch_drawing(switch)["track"] == [0, 1, 0, 1]


def test_switch_press_changes_nothing_by_itself(ws, clock, shown):
    from kivy.tests.common import UnitTestTouch
    switch = shown(ws.ColoredSwitch(size=(100, 40), pos=(0, 0), size_hint=(None, None)))
    before = switch_drawing(switch)
    touch = UnitTestTouch(50, 20)
    touch.touch_down()
    touch.touch_up()
    assert switch.active is False and switch_drawing(switch) == before


def test_switch_of_size_zero(ws):
    switch = ws.ColoredSwitch(size=(0, 0), pos=(3, 4))
    assert switch_drawing(switch)["knob_size"] == (0, 0) and switch_drawing(switch)["knob_pos"] == (3, 4)


def test_divider_fills_its_width_in_red(ws, clock):
    column = BoxLayout(orientation="vertical", size=(300, 200), pos=(0, 0))
    divider = ws.CustomDivider(size_hint_y=1)
    column.add_widget(divider)
    column.do_layout()
    colour, rect = drawn(divider.canvas.before)
    assert list(colour.rgba) == [0.9, 0.1, 0.1, 1] and divider.size_hint_y is None
    assert tuple(rect.size) == (300, 2) and tuple(rect.pos) == tuple(divider.pos) and divider.rect is rect
    column.size = (500, 200)
    column.do_layout()
    assert tuple(divider.rect.size) == (500, 2)


def test_divider_takes_colour_and_height_by_position(ws):
    divider = ws.CustomDivider((0, 0.5, 1), 5)
    assert divider.height == 5 and list(drawn(divider.canvas.before)[0].rgba) == [0, 0.5, 1, 1]
    with pytest.raises(TypeError):
        ws.CustomDivider((0, 0, 1, 1), 5, 7)
    assert not hasattr(divider, "set_bg_color") and not hasattr(divider, "set_text_color")
