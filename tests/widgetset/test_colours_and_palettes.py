"""_hex, the two procedural textures, the palettes and the module's public names."""
import pytest

from widgetset.helpers import approx_colour


@pytest.mark.parametrize("text, alpha, expected", [
    ("#3D5AFE", 1.0, (61 / 255, 90 / 255, 254 / 255, 1.0)),
    ("3d5afe", 0.5, (61 / 255, 90 / 255, 254 / 255, 0.5)),
    ("##0F1120", 1.0, (15 / 255, 17 / 255, 32 / 255, 1.0)),
    ("#0F1120FF", 0.3, (15 / 255, 17 / 255, 32 / 255, 0.3)),
    ("#3D5AFE", 2, (61 / 255, 90 / 255, 254 / 255, 2.0)),  # alpha is neither checked nor clamped
])
def test_hex_parses_colour_texts(ws, text, alpha, expected):
    colour = ws._hex(text, alpha)
    assert isinstance(colour, tuple) and isinstance(colour[3], float)
    assert colour == pytest.approx(expected)


def test_hex_default_alpha_is_one(ws):
    assert ws._hex("#FFFFFF") == (1.0, 1.0, 1.0, 1.0)


@pytest.mark.parametrize("text", ["#FFF", "#FFFF", "", "#", "#GG0000", "#-f0000", "# f0000", "#+f0000", "#٣٣٣٣٣٣"])
def test_hex_refuses_what_is_no_six_digit_colour(ws, text):
    with pytest.raises(ValueError):
        ws._hex(text)


@pytest.mark.parametrize("value", [None, 0x3D5AFE, b"#3D5AFE"])
def test_hex_refuses_non_text(ws, value):
    with pytest.raises(TypeError):
        ws._hex(value)


def rgba_at(texture, col, row):
    width = texture.width
    start = (row * width + col) * 4
    return tuple(texture.pixels[start:start + 4])


def test_gradient_rows_run_from_bottom_to_top_colour(ws):
    texture = ws._make_vertical_gradient_texture(ws._hex("#0F1120"), ws._hex("#1A1D27"))
    assert texture.size == (1, 512) and texture.colorfmt == "rgba" and texture.wrap == "clamp_to_edge"
    assert rgba_at(texture, 0, 0) == (26, 29, 39, 255)
    assert rgba_at(texture, 0, 511) == (15, 17, 32, 255)
    # Alpha is interpolated like the colour channels, and every call makes a new texture.
    fading = ws._make_vertical_gradient_texture((0, 0, 0, 1), (0, 0, 0, 0), height=3)
    assert [rgba_at(fading, 0, row)[3] for row in range(3)] == [0, 127, 255]
    assert ws._make_vertical_gradient_texture((0, 0, 0, 1), (0, 0, 0, 0), height=3) is not fading


def test_glow_alpha_falls_off_from_the_centre(ws):
    texture = ws._make_radial_glow_texture(ws._hex("#3D5AFE", 0.08))
    assert texture.size == (256, 256)
    assert rgba_at(texture, 128, 128) == (61, 90, 254, 20)
    assert rgba_at(texture, 0, 128)[3] == 4 and rgba_at(texture, 128, 0)[3] == 4
    assert rgba_at(texture, 0, 0)[3] == 0 and rgba_at(texture, 255, 255)[3] == 0
    assert {rgba_at(texture, c, r)[:3] for c, r in [(0, 0), (17, 200), (255, 3)]} == {(61, 90, 254)}


@pytest.mark.parametrize("make", [
    lambda ws: ws._make_vertical_gradient_texture((1.2, 0, 0, 1), (0, 0, 0, 1)),
    lambda ws: ws._make_vertical_gradient_texture((0, 0, 0, 1), (-0.5, 0, 0, 1)),
    lambda ws: ws._make_radial_glow_texture((0, 0, 0, 1.5)),
    lambda ws: ws._make_radial_glow_texture((0, 2, 0, 1)),
])
def test_texture_channels_outside_zero_to_one_are_value_errors(ws, make):
    with pytest.raises(ValueError):
        make(ws)


def test_texture_colour_with_three_values_is_an_index_error(ws):
    with pytest.raises(IndexError):
        ws._make_radial_glow_texture((0, 0, 0))


def test_palette_values(ws):
    from kivy.metrics import dp
    assert ws.BTN_DEFAULT == approx_colour((0.2588, 0.3216, 0.6078, 1.0))
    assert ws.BTN_DISABLED == approx_colour((0.2275, 0.2392, 0.3137, 1.0))
    assert ws.HIGHLIGHT_B[3] == 0.0 and ws.PRESS_FACTOR == 0.82
    assert ws.BORDER_WIDTH_FOCUS == dp(1.5) and ws.SHADOW_OFFSET_Y == dp(-4) < 0
    assert ws.CORNER_RADIUS == dp(14) and ws.SHADOW_OFFSET_X == dp(3) and ws.BORDER_WIDTH == dp(1)
    assert ws.DROPDOWN_BG == ws.SP_PANEL_BG == ws.SURFACE_SUBTLE == ws._hex("#1A1D27")
    assert ws.TEXT_PLACEHOLDER == ws.TEXT_MUTED == ws._hex("#8B90A7")
    assert ws.SHIMMER_COLOR == ws._hex("#FFFFFF", 0.06) and ws.SHIMMER_RATIO == 0.3
    assert all(isinstance(getattr(ws, name), tuple) for name in ("BTN_ACCENT", "SHADOW_COLOR", "BORDER_ERROR"))


def test_star_import_takes_every_public_name_and_no_private_one(ws):
    namespace = {}
    exec("from QuorvCode.widgetset import *", namespace)
    public = {name for name in vars(ws) if not name.startswith("_")}
    assert public <= set(namespace)
    for name in ("RoundedButtonImg", "THEMES", "dp", "Clock", "Window", "logger", "bind_debounced_once",
                 "BTN_DEFAULT", "AvatarImageError", "math", "logging", "Texture", "Animation"):
        assert name in namespace
    for name in ("_hex", "_BareTextInput", "_MenuRow", "_DigitInner", "_TEXTINPUT_PROPS"):
        assert name not in namespace and hasattr(ws, name)


def test_module_head_takes_the_package_services(ws):
    import logging

    from kivy.core.window import Window
    from kivy.metrics import dp

    from QuorvCode import quietbind
    assert ws.bind_debounced_once is quietbind.bind_debounced_once
    assert ws.logger is logging.getLogger("quorvan")
    assert ws.Window is Window and ws.dp is dp


def test_module_loads_only_inside_its_package(ws):
    import subprocess
    import sys
    script = (
        "import importlib.util, sys\n"
        f"found = importlib.util.spec_from_file_location('widgetset', {ws.__file__!r})\n"
        "module = importlib.util.module_from_spec(found)\n"
        "try:\n"
        "    found.loader.exec_module(module)\n"
        "except ImportError as error:\n"
        "    print('refused:', error)\n"
    )
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
    assert "refused: widgetset must be loaded as a module of its package" in done.stdout, done.stderr[-2000:]
