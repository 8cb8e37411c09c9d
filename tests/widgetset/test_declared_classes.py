"""The text-input, menu, selector, picker, code-entry and avatar classes as the module declares them."""
import json

import pytest

from support.fresh_python import run_fresh_python


def test_module_order_and_bases(ws):
    from kivy.uix.behaviors import ToggleButtonBehavior
    from kivy.uix.dropdown import DropDown
    from kivy.uix.popup import Popup
    expected = {
        "_BareTextInput": (ws.TextInput,),
        "_DebouncedPasteInner": (ws._BareTextInput,),
        "RoundedInputBase": (ws.FloatLayout,),
        "RoundedInput": (ws.RoundedInputBase,),
        "_MenuRow": (ws.RoundedButtonImg,),
        "_MenuDropdown": (DropDown,),
        "KivyMenu": (ws.RoundedButtonImg,),
        "LabeledProgressBar": (ws.Widget,),
        "ColoredSwitch": (ToggleButtonBehavior, ws.Widget),
        "_RoundedDropDown": (DropDown,),
        "StyledSpinner": (ws.Widget,),
        "CustomDivider": (ws.Widget,),
        "CustomTabbedPanel": (ws.BoxLayout,),
        "FileRow": (ws.Label,),
        "AvatarPicker": (Popup,),
        "PasswordField": (ws.BoxLayout,),
        "ScalableCheckBox": (ws.Widget,),
        "RobustImage": (ws.AsyncImage,),
        "_DigitInner": (ws._BareTextInput,),
        "DigitBox": (ws.RoundedInput,),
        "VerificationCodeInput": (ws.BoxLayout,),
        "AvatarImageError": (ValueError,),
        "AvatarImageUpload": (object,),
        "BackgroundColorMixin": (object,),
        "ColoredBoxLayout": (ws.BackgroundColorMixin, ws.BoxLayout),
        "AppBackground": (ws.FloatLayout,),
        "RoundedButtonImg": (ws.ButtonBehavior, ws.FloatLayout),
        "RoundedLabel": (ws.Label,),
    }
    for name, bases in expected.items():
        cls = getattr(ws, name)
        assert cls.__bases__ == bases, name
        assert cls.__module__ == "QuorvCode.widgetset", name
    declared = [name for name in vars(ws) if name in expected]
    assert declared.index("AvatarImageUpload") == len(declared) - 1


# Sizes at the test session's density of 1; the density run below doubles them.
DEFAULTS = [
    ("RoundedInputBase", {"error": False, "show_shadow": True, "show_shimmer": True, "flat_bg": False,
                          "input": None, "corner_radius": 14.0}),
    ("KivyMenu", {"item_width": 200.0, "item_height": 48.0}),
    ("LabeledProgressBar", {"value": 0, "max": 100, "bg_color": [0.2, 0.2, 0.2, 1], "label_color": [1, 1, 1, 1],
                            "text": ""}),
    ("ColoredSwitch", {"active": False, "background_color": [0.7, 0.7, 0.7, 1], "knob_color": [1, 1, 1, 1]}),
    ("StyledSpinner", {"values": [], "text": "", "dropdown_height": 48.0, "dropdown_font_size": 13.0,
                       "selected_font_size": 13.0, "touch_min_interval": 0.15, "_last_touch_ts": 0.0}),
    ("CustomTabbedPanel", {"tab_names": [], "font_size": 18, "selected_tab_index": 0, "tab_contents": [],
                           "cache_contents": True, "on_switch": None}),
    ("AvatarPicker", {"selected_path": "", "preview_source": "", "info_text": "Select an image file to preview.",
                      "preview_visible": False}),
    ("PasswordField", {"revealed": False, "mask_char": "*", "auto_font_scale": 0.4}),
    ("ScalableCheckBox", {"active": False, "box_color": [0.9, 0.9, 0.1, 1], "fill_color": [0.9, 0.9, 0.1, 0.5],
                          "check_color": [0.2, 0.8, 0.2, 1], "disabled_color": [0.6, 0.6, 0.6, 1],
                          "border_width_dp": 2.0, "padding_ratio": 0.18, "group": ""}),
    ("RobustImage", {"fallback_source": "", "_in_fallback": False}),
    ("DigitBox", {"index": 0}),
    ("VerificationCodeInput", {"code_length": 6, "font_size": 28.0, "box_spacing": 10.0,
                               "box_size_ratio": 0.12, "text_color": [1, 1, 1, 1],
                               "background_color": [0.15, 0.18, 0.25, 1], "cursor_color": [1, 1, 1, 1]}),
]


@pytest.mark.parametrize("name, defaults", DEFAULTS, ids=[d[0] for d in DEFAULTS])
def test_property_defaults(ws, name, defaults):
    from kivy.metrics import Metrics
    from kivy.properties import Property
    assert Metrics.density == 1
    cls = getattr(ws, name)
    for prop, value in defaults.items():
        declared = cls.__dict__.get(prop) or next(c.__dict__[prop] for c in cls.__mro__ if prop in c.__dict__)
        assert isinstance(declared, Property), (name, prop)
        default = declared.defaultvalue
        assert (list(default) if isinstance(value, list) else default) == value, (name, prop)


def test_sizes_follow_the_screen_density():
    script = "\n".join([
        "import json",
        "from kivy.base import EventLoop",
        "EventLoop.ensure_window()",
        "from QuorvCode import widgetset as ws",
        "button, label = ws.RoundedButtonImg(), ws.RoundedLabel()",
        "print(json.dumps({",
        "    'button size': list(button.size), 'button font': button.font_size,",
        "    'image spacing': button.image_text_spacing, 'corner radius': ws.CORNER_RADIUS,",
        "    'label font': label.font_size, 'label padding': list(label.padding),",
        "    'menu item': [ws.KivyMenu.item_width.defaultvalue, ws.KivyMenu.item_height.defaultvalue],",
        "    'code font': ws.VerificationCodeInput.font_size.defaultvalue,",
        "    'mixin radius': ws.BackgroundColorMixin.bg_radius.defaultvalue,",
        "}))",
    ])
    printed = run_fresh_python(script, KIVY_METRICS_DENSITY="2")
    assert json.loads(printed.splitlines()[-1]) == {
        "button size": [360.0, 104.0], "button font": 26.0, "image spacing": 24.0, "corner radius": 28.0,
        "label font": 28.0, "label padding": [32.0, 20.0, 32.0, 20.0], "menu item": [400.0, 96.0],
        "code font": 56.0, "mixin radius": 40.0,
    }


def test_colour_defaults_are_copies_of_the_palette(ws):
    base = ws.RoundedInputBase.__dict__
    for prop, palette in [("bg_color", ws.SURFACE_RESTING), ("text_color", ws.TEXT_PRIMARY)]:
        assert list(base[prop].defaultvalue) == list(palette) and isinstance(palette, tuple)
    assert list(ws.LabeledProgressBar.__dict__["bar_color"].defaultvalue) == list(ws.BTN_ACCENT)


def test_plain_class_attributes(ws):
    assert ws._BareTextInput._h_center is False and ws._DebouncedPasteInner._paste_lock is False
    assert ws.RoundedInputBase.FOCUS_BRIGHTEN == 1.15 and ws.RoundedInputBase.DISABLED_DARKEN == 0.6
    assert ws.CustomTabbedPanel.tab_buttons == [] and type(ws.CustomTabbedPanel.tab_buttons) is list


def test_text_input_property_names(ws):
    names = ws._TEXTINPUT_PROPS
    assert isinstance(names, set) and len(names) == 20
    assert {"padding", "halign", "on_text", "on_text_validate", "on_focus", "password_mask"} <= names
    assert not {"size", "pos", "background_color"} & names


def test_avatar_constants(ws):
    assert ws.AVATAR_EXTS == {".png", ".jpg", ".jpeg", ".webp", ".bmp", ".gif", ".tif", ".tiff", ".zip"}
    frames = ws.AvatarImageUpload.ALLOWED_FRAME_EXTS
    assert frames == {".png", ".jpg", ".jpeg", ".bmp", ".gif"}
    assert not {".zip", ".webp", ".tif", ".tiff"} & frames
    assert (ws.AvatarImageUpload.MAX_AVATAR_SIZE, ws.AvatarImageUpload.MAX_GIF_FRAMES) == (256, 20)


def test_avatar_error_is_a_value_error(ws):
    with pytest.raises(ValueError, match="bad zip"):
        raise ws.AvatarImageError("bad zip")
    try:
        raise ws.AvatarImageError("no frames")
    except ws.AvatarImageError as error:
        assert str(error) == "no frames"


def test_picker_registers_its_choice_event(ws, kivy_window):
    picker = ws.AvatarPicker()
    chosen = []
    picker.bind(on_choose=lambda widget, path: chosen.append((widget, path)))
    picker.dispatch("on_choose", "/tmp/a.png")
    assert chosen == [(picker, "/tmp/a.png")]
    assert (picker.selected_path, picker.preview_visible) == ("", False)


def test_declared_widgets_can_be_made(ws, kivy_window):
    assert ws.ScalableCheckBox().group == "" and ws.DigitBox().index == 0
    assert ws.VerificationCodeInput().code_length == 6


def test_toolkit_names_taken_for_the_declarations(ws):
    import io
    import time
    import zipfile

    from kivy.core.image import Image as CoreImage
    from kivy.graphics import ClearBuffers, ClearColor, Fbo
    from kivy.uix.gridlayout import GridLayout
    from kivy.uix.scrollview import ScrollView
    assert (ws.CoreImage, ws.Fbo, ws.ClearColor, ws.ClearBuffers) == (CoreImage, Fbo, ClearColor, ClearBuffers)
    assert (ws.GridLayout, ws.ScrollView, ws.io, ws.time, ws.zipfile) == (GridLayout, ScrollView, io, time, zipfile)
