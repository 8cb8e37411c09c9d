"""DigitBox and VerificationCodeInput: typing, pasting, backspace, layout and colours."""
import pytest
from kivy.metrics import dp

from widgetset.helpers import approx_colour

FULL_WIDTH = "".join(chr(0xFF10 + d) for d in range(10))  # ０１２…９


@pytest.fixture
def row(ws, shown, clock):
    code_input = shown(ws.VerificationCodeInput(size_hint=(None, None), size=(600, 100)))
    clock.step()
    return code_input


def texts(code_input):
    return [box.input.text for box in code_input.boxes]


def shown_digits(code_input):
    return [box._digit_label.text for box in code_input.boxes]


def focused(code_input):
    return [i for i, box in enumerate(code_input.boxes) if box.focus]


def key(box, name, number=0):
    return box.input.keyboard_on_key_down(None, (number, name), None, [])


def test_new_row_has_empty_unfocused_boxes(ws, row):
    assert [box.index for box in row.boxes] == list(range(6)) and list(reversed(row.children)) == row.boxes
    assert all(box.parent_code_input is row and box.flat_bg and isinstance(box.input, ws._DigitInner)
               for box in row.boxes)
    assert texts(row) == [""] * 6 and focused(row) == []
    assert (row.get_code(), row.is_complete(), row.orientation) == ("", False, "horizontal")


@pytest.mark.parametrize("value, digits, focus", [
    ("12345678", "123456", []),
    ("a1b2", "12", [2]),
    ("", "", [0]),
    ("no digits at all", "", [0]),
    ("1 2-3 4-5 6", "123456", []),
    (FULL_WIDTH[4:], "456789"[:6], []),
    ("1\u00b23\u0663", "13", [2]),  # superscript and Arabic-Indic digits are refused
])
def test_filling_from_a_string(row, value, digits, focus):
    row.boxes[5].input.text = "9"
    row.set_code_from_string(value)
    assert texts(row) == list(digits) + [""] * (6 - len(digits))
    assert shown_digits(row) == texts(row) and focused(row) == focus
    assert row.get_code() == digits and row.is_complete() is (len(digits) == 6)


def test_typing_moves_the_focus_on_the_next_tick(row, clock):
    first = row.boxes[0]
    first.focus = True
    first.input.text = "3"
    first.input.insert_text("7")
    assert texts(row)[0] == "7" and shown_digits(row)[0] == "7" and focused(row) == [0]
    clock.step()
    assert focused(row) == [1]
    row.boxes[1].input.insert_text("x")
    clock.step()
    assert texts(row)[1] == "" and focused(row) == [1]
    row.boxes[5].focus = True
    row.boxes[5].input.insert_text("4")
    clock.step()
    assert focused(row) == [] and row.get_code() == "74"


def test_full_width_digits_become_ascii_and_other_digits_are_refused(row, clock):
    row.boxes[0].input.insert_text(FULL_WIDTH[5])
    row.boxes[1].input.insert_text("\u00b2")
    row.boxes[2].input.insert_text("\u4e09")
    clock.step()
    assert texts(row) == ["5", "", "", "", "", ""] and shown_digits(row)[0] == "5"


def test_paste_into_any_box_fills_from_the_first(row, clock):
    row.boxes[3].focus = True
    row.boxes[3].input.insert_text("code: 12-34 5" + FULL_WIDTH[6])
    clock.step()
    assert row.get_code() == "123456" and focused(row) == []


def test_box_without_code_input_keeps_the_first_digit(ws, shown, clock):
    box = shown(ws.DigitBox())
    box.focus = True
    box.input.insert_text("98")
    clock.step()
    assert (box.input.text, box._digit_label.text, box.focus) == ("9", "9", True)
    assert box.input.keyboard_on_key_down(None, (8, "backspace"), None, []) is True and box.input.text == ""
    lone_inner = ws._DigitInner()
    lone_inner.insert_text("5")
    assert lone_inner.text == ""  # a field that belongs to no box takes nothing


def test_backspace_walks_back_through_the_boxes(row):
    row.set_code_from_string("123")
    third, fourth = row.boxes[2], row.boxes[3]
    third.focus = True
    assert key(third, "backspace") is True and texts(row)[:3] == ["1", "2", ""] and focused(row) == [2]
    assert key(third, "backspace") is True
    assert texts(row)[:3] == ["1", "", ""] and shown_digits(row)[1] == "" and focused(row) == [1]
    assert key(fourth, "backspace") is True and texts(row)[:3] == ["1", "", ""] and focused(row) == [2]
    row.boxes[0].focus = True
    assert key(row.boxes[0], "backspace") is True and focused(row) == [0]


def test_other_keys_go_to_the_text_field(ws, row, monkeypatch):
    calls = []
    monkeypatch.setattr(ws._BareTextInput, "keyboard_on_key_down",
                        lambda self, *args: calls.append(args) or "inherited")
    assert key(row.boxes[1], "left", 276) == "inherited" and len(calls) == 1
    lone = ws.DigitBox()
    assert lone.input.keyboard_on_key_down(None, (8, "backspace"), None, []) == "inherited"


def test_code_reads_around_gaps_and_only_in_ascii(row):
    for box, text in zip(row.boxes, ["1", "", " 3 "]):
        box.input.text = text
    assert (row.get_code(), row.is_complete()) == ("13", False)
    for box, text in zip(row.boxes, FULL_WIDTH[:6]):
        box.input.text = text  # written past the filter
    assert (row.get_code(), row.is_complete()) == ("012345", True)


def test_clear_and_focus_helpers(row):
    row.set_code_from_string("654321")
    row.clear_code()
    assert texts(row) == [""] * 6 and shown_digits(row) == [""] * 6 and focused(row) == [0]
    row.boxes[0].input.text = "1"
    row.focus_previous(0)
    assert texts(row)[0] == "1" and focused(row) == [0]


@pytest.mark.parametrize("width, height, spacing", [(600, 100, 10), (60, 100, 10), (300, 30, 4)])
def test_layout_sizes_boxes_from_the_row(ws, shown, clock, width, height, spacing):
    code_input = shown(ws.VerificationCodeInput(size_hint=(None, None), size=(width, height), box_spacing=spacing))
    clock.step(frames=2)
    box_w = max(dp(40), width - 5 * spacing) / 6
    box_h = min(height, box_w * 1.5)
    font = int(0.7 * min(box_w, box_h))
    for box in code_input.boxes:
        assert tuple(box.size) == pytest.approx((box_w, box_h))
        assert box.input.font_size == font and box._digit_label.font_size == font
    assert code_input.boxes[1].x - code_input.boxes[0].right == pytest.approx(spacing)
    assert tuple(code_input.boxes[0]._digit_label.text_size) == pytest.approx((box_w, box_h))


def test_font_and_spacing_changes_after_the_layout(row, clock):
    row.font_size = 90
    assert all(box.input.font_size == int(0.7 * min(box.size)) for box in row.boxes)
    widths = [box.width for box in row.boxes]
    row.box_spacing = 20
    clock.step()
    assert row.spacing == 20 and [box.width for box in row.boxes] == widths


def test_colours(ws, shown, clock):
    code_input = shown(ws.VerificationCodeInput(text_color=[1, 0, 0, 1], bg_color=[0.1, 0.2, 0.3, 1]))
    clock.step()
    box = code_input.boxes[0]
    assert box._digit_label.color == approx_colour([1, 0, 0, 1]) and list(code_input.text_color) == [1, 1, 1, 1]
    assert list(box.bg_color) == approx_colour([0.1, 0.2, 0.3, 1])
    assert box.input.foreground_color == approx_colour([0, 0, 0, 0])
    assert box.input.cursor_color == approx_colour([0, 0, 0, 0])
    code_input.set_text_color([0, 1, 0, 1])
    assert all(b._digit_label.color == approx_colour([0, 1, 0, 1]) for b in code_input.boxes)
    assert list(box.bg_color) == approx_colour([0.1, 0.2, 0.3, 1])
    code_input.set_bg_color([0.4, 0.4, 0.4, 1])
    assert all(list(b.bg_color) == approx_colour([0.4, 0.4, 0.4, 1]) for b in code_input.boxes)
    colour = [1, 1, 0, 1]
    code_input.set_cursor_color(colour)
    colour[0] = 0
    assert all(b.input.cursor_color == approx_colour([1, 1, 0, 1]) for b in code_input.boxes)


def test_digit_box_settings(ws):
    box = ws.DigitBox(display_color=(0.5, 0.5, 0.5, 1), font_size=40, foreground_color=[1, 1, 1, 1])
    inner = box.input
    assert (inner.multiline, inner.input_filter, inner.write_tab) == (False, "int", False)
    assert list(inner.padding) == [0, 0, 0, 0] and inner.font_size == 40 and inner.digit_box is box
    assert box._display_font_size == 40 and box._digit_label.font_size == 40
    assert box._display_color == [0.5, 0.5, 0.5, 1] and inner.foreground_color == approx_colour([0, 0, 0, 0])
    assert box.children[0] is box._digit_label and box.children[1] is inner
    assert ws.DigitBox()._display_font_size == dp(28)
