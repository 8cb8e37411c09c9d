"""PasswordField: masking, the debounced eye button, the read-only text and the colour setters."""
import time

import pytest

from widgetset.helpers import approx_colour


@pytest.fixture
def field(ws):
    return ws.PasswordField(size=(300, 48))


def test_new_field_is_masked(ws, field):
    entry = field.password_input
    assert (field.revealed, field.text, entry.hint_text, entry.password, entry.password_mask) == (
        False, "", "password", True, "*")
    assert entry.hint_text_color == approx_colour([0.5, 0.5, 0.5, 1]) and entry.flat_bg is True
    assert field.toggle_btn.image_source == "images/eye_closed.png" and field.toggle_btn.text == ""
    assert tuple(field.size_hint) == (None, None) and field.children == [field.toggle_btn, entry]
    assert (field.orientation, field.font_size, entry.font_size) == ("horizontal", ws.sp(16), ws.sp(16))


def test_eye_button_toggles_once_per_burst(field):
    field.password_input.text = "s3cret"
    button = field.toggle_btn
    button.dispatch("on_press")
    button.dispatch("on_press")  # within 0.15 s of the first: dropped
    assert (field.revealed, field.password_input.password) == (True, False)
    assert button.image_source == "images/eye_open.png" and field.text == "s3cret"
    time.sleep(0.16)
    button.dispatch("on_press")
    assert (field.revealed, field.password_input.password, button.image_source) == (
        False, True, "images/eye_closed.png")
    assert field.text == "s3cret"


def test_text_is_read_only(field):
    with pytest.raises(AttributeError):
        field.text = "x"


def test_mask_is_read_once(ws):
    field = ws.PasswordField(mask_char="\u2022")
    field.mask_char = "#"
    assert field.password_input.password_mask == "\u2022"


def test_colour_setters_reach_one_child_each(field):
    button_colour = list(field.toggle_btn.bg_color_value)
    field.set_bg_color([0.1, 0.2, 0.3, 1])
    field.set_text_color([0.9, 0.8, 0.7, 1])
    assert list(field.password_input.bg_color) == approx_colour([0.1, 0.2, 0.3, 1])
    assert list(field.password_input.text_color) == approx_colour([0.9, 0.8, 0.7, 1])
    assert list(field.toggle_btn.bg_color_value) == approx_colour(button_colour)
    field.set_btn_color([1, 0, 0, 1])
    assert list(field.toggle_btn.bg_color_value) == approx_colour([1, 0, 0, 1])
    assert list(field.password_input.bg_color) == approx_colour([0.1, 0.2, 0.3, 1])


@pytest.mark.parametrize("keyword", ["orientation", "spacing"])
def test_layout_keywords_of_its_own_are_refused(ws, keyword):
    with pytest.raises(TypeError, match=keyword):
        ws.PasswordField(**{keyword: "vertical" if keyword == "orientation" else 10})


def test_children_share_the_width(ws, shown, clock):
    field = shown(ws.PasswordField(size=(303, 40), font_size=20))
    clock.step(frames=2)
    assert field.password_input.width == pytest.approx(0.8 * 300)
    assert field.toggle_btn.width == pytest.approx(0.2 * 300)
    assert field.password_input.height == 40 and field.password_input.font_size == 20
