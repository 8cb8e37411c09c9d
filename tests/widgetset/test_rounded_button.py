"""RoundedButtonImg: construction defaults, layers, content layout and colour rules."""
import pytest
from kivy.metrics import dp

from widgetset.helpers import approx_colour, drawn, no_new_instructions

DEFAULT_SIZE = (dp(180), dp(52))


@pytest.mark.parametrize("kwargs, size_hint, size", [
    ({}, (None, None), DEFAULT_SIZE),
    ({"size_hint": (None, None)}, (None, None), DEFAULT_SIZE),
    ({"size_hint": (1, None)}, (1, None), (100, 100)),  # the toolkit's default size stays
    ({"size": (90, 30)}, (None, None), (90, 30)),
    ({"height": 30}, (None, None), DEFAULT_SIZE),  # a separate height gives way to the default size
    ({"size_hint": (1, None), "height": 30}, (1, None), (100, 30)),
])
def test_size_defaults(ws, kwargs, size_hint, size):
    button = ws.RoundedButtonImg(**kwargs)
    assert tuple(button.size_hint) == size_hint
    assert tuple(button.size) == pytest.approx(size)


def test_plain_button_defaults(ws, clock):
    button = ws.RoundedButtonImg()
    clock.step()
    assert button.pos_hint == {"center_x": 0.5, "center_y": 0.5}
    assert button.text == "" and button.lbl.bold is True
    assert button.lbl.color == approx_colour(ws.TEXT_PRIMARY)
    assert button.bg_color_instr.rgba == approx_colour(ws.BTN_DEFAULT)
    assert button.shadow_color_instr.a == pytest.approx(0.45)
    assert tuple(button.shadow_rect.size) == DEFAULT_SIZE
    assert button.font_size == dp(13) and button.corner_radius == ws.CORNER_RADIUS
    assert ws.RoundedButtonImg(pos_hint={"x": 0}).pos_hint == {"x": 0}


def test_own_keywords_are_taken_before_the_bases(ws):
    colour = [1, 0, 0, 1]
    button = ws.RoundedButtonImg(text="Go", color=colour, bold=False, flat_bg=True, flat_bg_alpha=0.3,
                                 flat_disabled_color=[0, 1, 0, 1], font_size=20, opacity=0.5)
    colour[1] = 1
    assert (button.text, button.lbl.bold, button.flat_bg, button.flat_bg_alpha) == ("Go", False, True, 0.3)
    assert list(button.text_color) == [1, 0, 0, 1] and button.lbl.disabled_color == [1, 0, 0, 1]
    assert button.flat_disabled_color == [0, 1, 0, 1] and button.opacity == 0.5 and button.lbl.font_size == 20
    assert list(ws.RoundedButtonImg.text_color.defaultvalue) == list(ws.TEXT_PRIMARY)


def test_positional_arguments_are_refused(ws):
    with pytest.raises(TypeError):
        ws.RoundedButtonImg("Play")


def test_layers_and_children(ws):
    button = ws.RoundedButtonImg(size=(100, 40), pos=(10, 20))
    names = ["shadow_color_instr", "shadow_rect", "bg_color_instr", "bg_rect", "shimmer_color_instr",
             "shimmer_rect", "border_color_instr", "border_line"]
    assert drawn(button.canvas.before) == [getattr(button, n) for n in names]
    assert tuple(button.shadow_rect.pos) == (10 + dp(3), 20 - dp(4))
    assert tuple(button.shimmer_rect.pos) == pytest.approx((10, 48)) and button.shimmer_rect.size[1] == 12
    assert button.shimmer_color_instr.rgba == approx_colour(ws.HIGHLIGHT_A)
    assert button.border_color_instr.rgba == approx_colour(ws.BORDER_COLOR)
    assert button.children == [button.lbl, button.img]  # label drawn above the image


def test_refresh_follows_geometry_without_new_instructions(ws, clock):
    button = ws.RoundedButtonImg(text="Deal", size=(100, 40))
    clock.step()
    with no_new_instructions(button):
        button.pos = (50, 60)
        button.corner_radius = 6
        button.size = (120, 2)
        button.dispatch("on_press")
        button.dispatch("on_release")
        button.use_accent = True
        button.disabled = True
        button.text = "Deal again"
        clock.step(frames=2)
        button.disabled = False
        clock.step()
    r = 6
    assert tuple(button.bg_rect.pos) == (50, 60) and tuple(button.bg_rect.size) == (120, 2)
    assert button.bg_rect.radius == [(r, r)] * 4
    assert button.shimmer_rect.size[1] == dp(1)  # the band never gets thinner than 1 dp
    assert tuple(button.shimmer_rect.pos) == (50, 61) and button.shimmer_rect.radius == [(r, r), (r, r), (0, 0), (0, 0)]
    assert tuple(button.shadow_rect.pos) == (50 + dp(3), 60 - dp(4))
    assert tuple(button.lbl.pos) == (50, 60) and tuple(button.lbl.text_size) == (120, 2)


def test_border_follows_the_button(ws, clock, shown, kivy_window):
    button = shown(ws.RoundedButtonImg(size=(120, 40), pos=(50, 60), pos_hint={}, corner_radius=6))
    clock.step()
    button.pos = (70, 80)
    kivy_window.dispatch("on_draw")  # the line computes its shape when drawn
    assert button.border_line.rounded_rectangle[:8] == (70, 80, 120, 40, 6, 6, 6, 6)
    assert button.border_line.width == ws.BORDER_WIDTH


def test_image_and_text_form_one_centred_group(ws, clock, red_png):
    button = ws.RoundedButtonImg(text="Trump", image_source=red_png, size=(dp(200), dp(40)), pos=(0, 0))
    clock.step()
    label = button.lbl
    label.texture_update = lambda *args: setattr(label, "texture_size", (dp(60), dp(20)))  # a 60 dp text
    button._layout_content()
    assert tuple(button.img.size) == pytest.approx((dp(32), dp(32))) and button.img.opacity == 1
    left = button.center_x - dp(52)
    assert button.img.x == pytest.approx(left) and button.img.y == pytest.approx(dp(4))
    assert button.lbl.x == pytest.approx(left + dp(44)) and button.lbl.y == pytest.approx(dp(10))
    assert tuple(button.lbl.size) == tuple(button.lbl.text_size) == (dp(60), dp(20))
    assert button.img.source == red_png


@pytest.mark.parametrize("size, side, left", [
    ((dp(100), dp(50)), dp(40), dp(30)),  # wider than tall: the height sets the icon
    ((dp(50), dp(50)), dp(40), dp(5)),
    ((dp(25), dp(120)), dp(20), dp(2.5)),  # a narrow cell: the icon stays inside its button
])
def test_image_without_text_is_centred_alone(ws, clock, red_png, size, side, left):
    button = ws.RoundedButtonImg(image_source=red_png, size=size, pos=(0, 0))
    clock.step()
    assert button.lbl.texture_size[0] == 0
    assert tuple(button.img.size) == pytest.approx((side, side))
    assert button.img.x == pytest.approx(left)
    assert button.img.center_y == pytest.approx(button.center_y)


@pytest.mark.parametrize("text, size, wraps", [
    ("", (dp(24), dp(160)), False),                       # an icon alone in a sliver
    ("Sign in with Google", (dp(240), dp(160)), False),   # the icon shrinks beside the text
    ("Sign in with Google", (dp(150), dp(160)), True),    # the text wraps as well
])
def test_a_tall_narrow_button_keeps_icon_and_text_inside(ws, clock, red_png, text, size, wraps):
    button = ws.RoundedButtonImg(text=text, image_source=red_png, size=size, pos=(0, 0), font_size=dp(16))
    clock.step()
    img, lbl = button.img, button.lbl
    assert img.width == img.height > 0 and img.opacity == 1
    assert 0 <= img.x and img.right <= button.width
    assert img.y >= 0 and img.top <= button.height
    if text:
        lines = len(lbl._label._cached_lines)
        assert (lines > 1) == wraps
        assert img.right + button.image_text_spacing == pytest.approx(lbl.x)
        assert lbl.right <= button.width and lbl.texture_size[0] <= lbl.width + 1
        assert img.height >= lbl.texture_size[1] / lines - 1  # never smaller than one line of its text
    before = tuple(img.size), tuple(lbl.pos), tuple(lbl.size)
    button._refresh()
    clock.step()
    assert (tuple(img.size), tuple(lbl.pos), tuple(lbl.size)) == before  # laying out again changes nothing


def test_a_wide_enough_button_keeps_the_icon_at_its_height_share(ws, clock, red_png):
    button = ws.RoundedButtonImg(text="Sign in with Google", image_source=red_png, size=(dp(400), dp(60)), pos=(0, 0))
    clock.step()
    assert button.img.height == pytest.approx(dp(48))
    assert len(button.lbl._label._cached_lines) == 1


def test_blank_image_source_is_no_image(ws, clock):
    button = ws.RoundedButtonImg(text="Play", image_source="   ", size=(80, 30), pos=(5, 5))
    clock.step()
    assert button.img.opacity == 0 and tuple(button.img.size) == (0, 0)
    assert tuple(button.lbl.pos) == (5, 5) and tuple(button.lbl.size) == (80, 30)


def test_image_source_change_lays_out_at_once(ws, clock, red_png):
    button = ws.RoundedButtonImg(size=(dp(100), dp(50)))
    clock.step()
    button.image_source = red_png
    assert button.img.source == red_png and button.img.opacity == 1
    button.image_source = ""
    assert button.img.opacity == 0


def test_text_and_font_size_changes_refresh_on_the_next_frame(ws, clock, red_png):
    button = ws.RoundedButtonImg(text="A", image_source=red_png, size=(dp(300), dp(40)), pos=(0, 0))
    clock.step()
    start = button.img.x
    button.text = "A much longer caption"
    assert button.text == "A much longer caption" and button.img.x == start
    clock.step()
    moved = button.img.x
    assert moved < start
    button.font_size = 30
    assert button.lbl.font_size == 30 and button.img.x == moved
    clock.step()
    assert button.img.x < moved


def test_color_accessor_sets_only_the_label_colour(ws):
    button = ws.RoundedButtonImg()
    button.color = [1, 0, 0, 1]
    assert button.color == [1, 0, 0, 1] and button.lbl.color == [1, 0, 0, 1]
    assert list(button.text_color) == pytest.approx(list(ws.TEXT_PRIMARY))
    assert button.lbl.disabled_color == approx_colour(ws.TEXT_PRIMARY)


@pytest.mark.parametrize("kwargs, expected", [
    ({}, "BTN_DISABLED"),
    ({"flat_bg": True, "flat_disabled_color": [0, 1, 0, 0.5]}, [0, 1, 0, 0.5]),
    ({"flat_bg": True, "flat_bg_alpha": 0.3}, "resting at 0.3"),
    ({"flat_bg": True, "flat_bg_alpha": 0}, "resting at 0.1"),
    ({"flat_bg": True}, "resting at 0.1"),
    ({"flat_bg": True, "flat_disabled_color": [], "flat_bg_alpha": 0.3}, "resting at 0.3"),
])
def test_disabled_surface_colour(ws, clock, kwargs, expected):
    button = ws.RoundedButtonImg(color=[1, 1, 0, 1], **kwargs)
    button.set_bg_color([0.5, 0.4, 0.3, 0.9])
    clock.step()
    button.disabled = True
    clock.step()
    if expected == "BTN_DISABLED":
        expected = list(ws.BTN_DISABLED)
    elif isinstance(expected, str):
        expected = [0.5, 0.4, 0.3, float(expected.split()[-1])]
    assert button.bg_color_instr.rgba == approx_colour(expected)
    assert button.lbl.color == [1, 1, 0, 1] and button.lbl.disabled_color == [1, 1, 0, 1]


def test_flat_button_shows_only_its_surface(ws, clock):
    button = ws.RoundedButtonImg(flat_bg=True, size=(80, 30))
    clock.step()
    assert button.shadow_color_instr.a == 0 and tuple(button.shadow_rect.size) == (0, 0)
    assert button.shimmer_color_instr.a == 0 and button.border_color_instr.a == 0
    assert button.bg_color_instr.rgba == approx_colour(ws.BTN_DEFAULT)


def test_accent_and_custom_colour_transitions(ws, clock):
    button = ws.RoundedButtonImg()
    clock.step()
    steps = [
        (lambda: button.set_bg_color((0.1, 0.2, 0.3, 1)), (0.1, 0.2, 0.3, 1)),
        (lambda: setattr(button, "use_accent", True), ws.BTN_ACCENT),  # the accent forgets the custom colour
        (lambda: setattr(button, "use_accent", False), ws.BTN_DEFAULT),
        (lambda: setattr(button, "use_accent", True), ws.BTN_ACCENT),
        (lambda: button.set_bg_color([0.4, 0.5, 0.6, 1]), (0.4, 0.5, 0.6, 1)),  # shows while the accent is on
        (lambda: setattr(button, "use_accent", False), (0.4, 0.5, 0.6, 1)),  # and survives turning it off
    ]
    for change, expected in steps:
        change()
        assert button.bg_color_instr.rgba == approx_colour(expected)
        assert list(button.bg_color_value) == pytest.approx(list(expected))


def test_set_bg_color_keeps_its_own_copy(ws):
    button = ws.RoundedButtonImg()
    colour = [0.1, 0.2, 0.3, 1]
    button.set_bg_color(colour)
    colour[0] = 0.9
    assert button.bg_color_value[0] == 0.1 and button._custom_bg[0] == 0.1
    with pytest.raises(TypeError):
        button.set_bg_color(None)


def test_set_text_color_survives_disabling(ws, clock):
    button = ws.RoundedButtonImg()
    button.set_text_color((0, 0, 1, 1))
    button.disabled = True
    clock.step()
    assert list(button.text_color) == [0, 0, 1, 1]
    assert button.lbl.color == [0, 0, 1, 1] and button.lbl.disabled_color == [0, 0, 1, 1]


def test_written_colour_gives_way_to_text_colour_on_the_next_disabled_change(ws, clock):
    button = ws.RoundedButtonImg(color=[1, 1, 1, 1])
    button.color = [1, 0, 0, 1]
    button.disabled = True
    assert button.lbl.color == [1, 0, 0, 1]
    clock.step()
    assert button.lbl.color == [1, 1, 1, 1]


def test_shadow_collapses_and_comes_back(ws, clock):
    button = ws.RoundedButtonImg(size=(80, 30))
    clock.step()
    button.disable_shadow()
    assert button.shadow_enabled is False
    assert tuple(button.shadow_rect.size) == (0, 0) and button.shadow_color_instr.a == 0
    button.size = (90, 30)  # stays hidden through later refreshes
    assert tuple(button.shadow_rect.size) == (0, 0)
    button.enable_shadow()
    assert tuple(button.shadow_rect.size) == (90, 30) and button.shadow_color_instr.a == pytest.approx(0.45)


def test_handlers_take_any_arguments_and_bring_the_drawing_back_in_line(ws, clock, red_png):
    """Each handler is called by hand, with arguments Kivy never sends, on a button whose
    drawing was put out of line with its properties behind the bindings' back."""
    button = ws.RoundedButtonImg(size=(90, 30), text="Go", color=[1, 1, 1, 1])
    clock.step()

    button.bg_rect.size = button.shadow_rect.size = (1, 1)
    button._refresh(button, 1, "x")
    assert tuple(button.bg_rect.size) == tuple(button.shadow_rect.size) == (90, 30)

    button.image_source = red_png
    button.img.source, button.img.size = "", (1, 1)
    button._on_image_source(button, 1, "x")
    assert button.img.source == red_png and button.img.opacity == 1 and tuple(button.img.size) == (24, 24)

    button.lbl.font_size = 40
    button._on_font_size(button, 1, "x")
    assert button.lbl.font_size == button.font_size == dp(13)

    button.bg_color_instr.rgba = (0, 0, 0, 0)
    button._on_accent(button, 1, "x")
    assert button.bg_color_instr.rgba == approx_colour(ws.BTN_DEFAULT)

    button.shadow_rect.size = (1, 1)
    button._on_shadow_enabled(button, 1, "x")
    assert tuple(button.shadow_rect.size) == (90, 30)

    button.lbl.color = [0, 1, 0, 1]
    button.bg_color_instr.rgba = (0, 0, 0, 0)
    button._on_disabled(button, 1, "x")
    assert button.lbl.color == [0, 1, 0, 1]  # the repaint waits for the next frame
    clock.step()
    assert button.lbl.color == button.lbl.disabled_color == [1, 1, 1, 1]
    assert button.bg_color_instr.rgba == approx_colour(ws.BTN_DEFAULT)


def drawn_lines(label):
    label.texture_update()
    return ["".join(word.text for word in line.words) for line in label._label._cached_lines]


@pytest.mark.parametrize("text, width, lines, smaller", [
    ("Dashboard", 200, ["Dashboard"], False),
    ("Dashboard", 60, ["Dashboard"], True),           # narrower than the word: drawn smaller, whole
    ("Sign in", 45, ["Sign", "in"], False),           # each word fits: it wraps at the space
    ("个人中心", 50, ["个人", "中心"], False),            # ideographs wrap between any two
])
def test_a_text_button_never_cuts_a_word(ws, clock, text, width, lines, smaller):
    import os

    import QuorvCode
    button = ws.RoundedButtonImg(text=text, size=(width, 100), pos=(0, 0), font_size=20)
    button.lbl.font_name = os.path.join(os.path.dirname(QuorvCode.__file__), "fonts", "NotoSansSC-Bold.ttf")
    clock.step(frames=2)
    assert drawn_lines(button.lbl) == lines
    assert (button.lbl.font_size < 20) == smaller and button.font_size == 20
    assert button.lbl.texture_size[0] <= width
    button.width = 300  # room again: the font it was given
    clock.step(frames=2)
    assert button.lbl.font_size == 20 and drawn_lines(button.lbl) == [text]


def test_beside_an_icon_a_word_too_wide_for_the_room_left_is_drawn_smaller(ws, clock, red_png):
    button = ws.RoundedButtonImg(text="Leaderboard", image_source=red_png, size=(dp(90), dp(160)), pos=(0, 0),
                                 font_size=dp(16))
    clock.step()
    assert drawn_lines(button.lbl) == ["Leaderboard"] and button.lbl.font_size < dp(16)
    assert button.img.right + button.image_text_spacing + button.lbl.width <= button.width + 0.5
