"""ColoredBoxLayout's rounded background and the themed AppBackground."""
import pytest
from kivy.metrics import dp

from widgetset.helpers import approx_colour, drawn, no_new_instructions


def test_colored_box_defaults_and_copies(ws):
    box = ws.ColoredBoxLayout()
    assert list(box.bg_color) == [0.2, 0.2, 0.2, 1] and box.bg_radius == dp(20)
    assert drawn(box.canvas.before)[-2:] == [box.bg_color_instr, box.bg_rect]
    given = [0, 0, 1, 1]
    box = ws.ColoredBoxLayout(bg_color=given, bg_radius=0, orientation="vertical", spacing=4)
    given[0] = 1
    assert list(box.bg_color) == [0, 0, 1, 1] and box.bg_rect.radius == [(0, 0)] * 4
    assert box.orientation == "vertical" and box.spacing == 4


def test_colored_box_takes_colour_and_radius_by_position(ws):
    box = ws.ColoredBoxLayout((1, 0, 0, 1), 6, padding=3)
    assert list(box.bg_color) == [1, 0, 0, 1] and box.bg_radius == 6
    with pytest.raises(TypeError):
        ws.ColoredBoxLayout((1, 0, 0, 1), 6, "extra")
    with pytest.raises(TypeError):
        ws.ColoredBoxLayout((1, 0, 0, 1), bg_color=(0, 0, 0, 1))


def test_colored_box_background_follows_the_widget(ws):
    box = ws.ColoredBoxLayout(bg_radius=4)
    with no_new_instructions(box):
        box.pos = (10, 20)
        box.size = (30, 40)
        box.bg_radius = 9
        colour = [1, 0, 0, 1]
        box.set_background_color(colour)
        colour[1] = 1
    assert tuple(box.bg_rect.pos) == (10, 20) and tuple(box.bg_rect.size) == (30, 40)
    assert box.bg_rect.radius == [(9, 9)] * 4
    assert list(box.bg_color) == [1, 0, 0, 1] and box.bg_color_instr.rgba == [1, 0, 0, 1]


@pytest.mark.parametrize("name, expected", [
    ("Light", (0.941, 0.957, 1.0, 1)),
    ("Dark", (0.059, 0.067, 0.125, 1)),
    ("light", (0.059, 0.067, 0.125, 1)),
    ("Solarized", (0.059, 0.067, 0.125, 1)),
])
def test_clear_color_needs_no_instance(ws, name, expected):
    assert ws.AppBackground.clear_color(name) == expected
    assert ws.AppBackground.clear_color() == (0.059, 0.067, 0.125, 1)


def test_clear_color_refuses_non_text(ws):
    with pytest.raises(TypeError):
        ws.AppBackground.clear_color(None)


def geometry(background):
    return {name: (tuple(getattr(background, name).pos), tuple(getattr(background, name).size))
            for name in ("_grad_rect", "_glow_accent_rect", "_glow_depth_rect", "_shimmer_rect")}


@pytest.mark.parametrize("size, expected", [
    ((1080, 1920), {"_grad_rect": ((0, 0), (1080, 1920)), "_glow_accent_rect": ((189, 864), (702, 702)),
                    "_glow_depth_rect": ((788.4, -194.4), (486, 486)), "_shimmer_rect": ((162, 1632), (756, 3))}),
    ((800, 600), {"_grad_rect": ((0, 0), (800, 600)), "_glow_accent_rect": ((140, 270), (520, 520)),
                  "_glow_depth_rect": ((584, -144), (360, 360)), "_shimmer_rect": ((120, 510), (560, 1))}),
])
def test_layers_are_placed_from_the_size(ws, clock, size, expected):
    background = ws.AppBackground()
    clock.step()
    background.size = size
    got = geometry(background)
    for name, (pos, dims) in expected.items():
        assert got[name][0] == pytest.approx(pos) and got[name][1] == pytest.approx(dims), name


@pytest.mark.parametrize("height, shimmer_h", [(999, 1), (1000, 2), (1499, 2), (1500, 3), (40, 1)])
def test_shimmer_line_grows_one_pixel_per_five_hundred(ws, height, shimmer_h):
    background = ws.AppBackground()
    background.size = (500, height)
    assert background._shimmer_rect.size[1] == shimmer_h


def test_background_fills_and_follows_the_window(ws, clock, kivy_window):
    saved = kivy_window.size
    background = ws.AppBackground(size_hint=(0.5, 0.5))
    try:
        assert tuple(background.size_hint) == (1, 1) and tuple(background.size) == tuple(kivy_window.size)
        with no_new_instructions(background):
            clock.step()
            kivy_window.size = (640, 480)
            clock.step()
        assert tuple(background.size) == (640, 480)
        assert geometry(background)["_glow_accent_rect"] == ((112, 216), (416, 416))
    finally:
        kivy_window.size = saved
        clock.step()


def test_canvas_holds_eight_layers_in_order(ws):
    background = ws.AppBackground()
    layers = drawn(background.canvas.before)
    assert len(layers) == 8
    assert [type(i).__name__ for i in layers] == ["Color", "Rectangle"] * 4
    assert [layers[i].rgba for i in (0, 2, 4)] == [[1, 1, 1, 1]] * 3
    assert layers[1::2] == [background._grad_rect, background._glow_accent_rect, background._glow_depth_rect,
                            background._shimmer_rect]
    assert layers[6] is background._shimmer_color_instr


@pytest.mark.parametrize("theme, top, glow_alpha, shimmer", [
    ("Dark", (15, 17, 32, 255), 20, (1, 1, 1, 0.05)),
    ("Light", (216, 219, 230, 255), 15, (1, 1, 1, 0.4)),
])
def test_theme_paints_its_palette(ws, theme, top, glow_alpha, shimmer):
    background = ws.AppBackground(theme=theme)
    assert background.theme == theme
    assert tuple(background._grad_rect.texture.pixels[-4:]) == top
    assert background._glow_accent_rect.texture.pixels[(128 * 256 + 128) * 4 + 3] == glow_alpha
    assert background._shimmer_color_instr.rgba == approx_colour(shimmer)


def test_unknown_theme_changes_nothing(ws):
    background = ws.AppBackground(theme="Light")
    textures = [background._grad_rect.texture, background._glow_accent_rect.texture]
    with pytest.raises(ValueError) as failure:
        background.set_theme("light")
    assert str(failure.value) == "Unknown theme 'light'. Use 'Dark' or 'Light'."
    assert background.theme == "Light"
    assert [background._grad_rect.texture, background._glow_accent_rect.texture] == textures
    assert background._shimmer_color_instr.a == pytest.approx(0.4)
    with pytest.raises(KeyError):
        ws.AppBackground(theme="Sepia")
    with pytest.raises(TypeError):
        background.set_theme(3)


def test_set_theme_switches_and_places_the_layers(ws):
    background = ws.AppBackground()
    background.size = (800, 600)
    background._glow_depth_rect.pos = (0, 0)
    background.set_theme("Light")
    assert background.theme == "Light"
    assert tuple(background._glow_depth_rect.pos) == pytest.approx((584, -144))
    assert tuple(background._grad_rect.texture.pixels[:4]) == (231, 235, 246, 255)


def test_overrides_last_until_the_next_theme(ws):
    background = ws.AppBackground()
    background.set_accent_glow("#FF0000", 0.2)
    centre = (128 * 256 + 128) * 4
    assert tuple(background._glow_accent_rect.texture.pixels[centre:centre + 4]) == (255, 0, 0, 51)
    background.set_depth_glow("#00FF00")
    assert background._glow_depth_rect.texture.pixels[centre:centre + 4] == bytes((0, 255, 0, 15))
    background.set_gradient("#FFFFFF", "#000000")
    assert tuple(background._grad_rect.texture.pixels[:4]) == (0, 0, 0, 255)
    assert background.theme == "Dark"
    with pytest.raises(ValueError):
        background.set_accent_glow("#FF0000", 2.0)
    with pytest.raises(ValueError):
        background.set_gradient("#FFF", "#000000")
    assert background._glow_accent_rect.texture.pixels[centre + 3] == 51
    background.set_theme("Dark")
    assert tuple(background._glow_accent_rect.texture.pixels[centre:centre + 4]) == (61, 90, 254, 20)
