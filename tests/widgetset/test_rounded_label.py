"""RoundedLabel: per-mode defaults, layers, visibility flags and the automatic height."""
import pytest
from kivy.metrics import dp

from widgetset.helpers import approx_colour, drawn, no_new_instructions

LONG_TEXT = "Every trick counts when the bottom is doubled. " * 12


@pytest.mark.parametrize("kwargs, size, shorten, shorten_from", [
    ({}, (dp(200), dp(44)), False, "center"),
    ({"shorten": True}, (dp(200), dp(44)), False, "center"),  # never shortened while wrapping
    ({"multiline": False}, (dp(140), dp(44)), True, "right"),
    ({"multiline": False, "shorten": False, "shorten_from": "left"}, (dp(140), dp(44)), False, "left"),
])
def test_defaults_per_mode(ws, kwargs, size, shorten, shorten_from):
    label = ws.RoundedLabel(text="Hi", **kwargs)
    assert tuple(label.size) == size and tuple(label.size_hint) == (None, None)
    assert (label.shorten, label.shorten_from) == (shorten, shorten_from)
    assert label.bold is True and (label.halign, label.valign) == ("center", "middle")
    assert label.color == approx_colour(ws.TEXT_PRIMARY) and label.font_size == dp(14)
    assert list(label.padding) == [dp(16), dp(10), dp(16), dp(10)]
    assert label.multiline is kwargs.get("multiline", True)


def test_caller_values_win(ws):
    label = ws.RoundedLabel(text="x", bold=False, color=[1, 0, 0, 1], font_size=20, halign="left",
                            size=(300, 60), padding=(4, 2), subtle=True, show_border=False)
    assert (label.bold, label.font_size, label.halign, tuple(label.size)) == (False, 20, "left", (300, 60))
    assert label.color == [1, 0, 0, 1] and label._get_padding() == (4.0, 2.0)
    assert label.subtle is True and label.show_border is False
    with pytest.raises(TypeError):
        ws.RoundedLabel("text")


def test_layers_in_drawing_order(ws):
    label = ws.RoundedLabel(text="x", pos=(10, 20), size=(100, 50))
    names = ["_shadow_color", "_shadow_rect", "_bg_color", "_bg_rect", "_shimmer_color", "_shimmer_rect",
             "_border_color", "_border_line"]
    assert drawn(label.canvas.before) == [getattr(label, n) for n in names]
    assert label._bg_color.rgba == [0, 0, 0, 0]
    assert tuple(label._shadow_rect.pos) == (10 + dp(3), 20 - dp(4))
    assert tuple(label._shimmer_rect.pos) == pytest.approx((10, 55)) and label._shimmer_rect.size[1] == 15
    r = ws.CORNER_RADIUS
    assert label._shimmer_rect.radius == [(r, r), (r, r), (0, 0), (0, 0)]


def test_refresh_moves_and_reshapes_every_layer(ws, clock):
    label = ws.RoundedLabel(text="x", multiline=False)
    clock.step()
    with no_new_instructions(label):
        label.pos = (30, 40)
        label.corner_radius = 5
        label.size = (120, 3)
        label.subtle = True
        clock.step()
    assert tuple(label._shadow_rect.pos) == (30 + dp(3), 40 - dp(4))
    assert tuple(label._bg_rect.pos) == (30, 40) and tuple(label._bg_rect.size) == (120, 3)
    assert label._bg_rect.radius == [(5, 5)] * 4
    assert label._shimmer_rect.size[1] == dp(1) and label._shimmer_rect.pos[1] == 42  # top edge on the label's
    assert label._shimmer_rect.radius == [(5, 5), (5, 5), (0, 0), (0, 0)]
    assert label._bg_color.rgba == [0, 0, 0, 0]


def test_text_box_per_mode(ws, clock):
    label = ws.RoundedLabel(text="x", size=(200, 60), padding=(10, 5))
    clock.step()
    assert tuple(label.text_size) == (180, None)
    label.multiline = False
    label.size = (210, 60)
    assert tuple(label.text_size) == (190, 50)


@pytest.mark.parametrize("flag, instruction, palette", [
    ("show_shadow", "_shadow_color", "SHADOW_COLOR"),
    ("show_shimmer", "_shimmer_color", "SHIMMER_COLOR"),
    ("show_border", "_border_color", "BORDER_COLOR"),
])
def test_visibility_flags_change_only_alpha(ws, clock, flag, instruction, palette):
    label = ws.RoundedLabel(text="x", **{flag: False})
    clock.step()
    colour = getattr(label, instruction)
    assert colour.a == 0 and colour in drawn(label.canvas.before)
    setattr(label, flag, True)
    assert colour.rgba == approx_colour(getattr(ws, palette))
    setattr(label, flag, False)
    assert colour.a == 0


def test_height_follows_the_text(ws, clock):
    tiny = ws.RoundedLabel(text="Short", font_size=2)
    clock.step(frames=2)
    assert tiny.height == dp(44) and tiny.width == dp(200)
    label = ws.RoundedLabel(text="Short")
    clock.step(frames=2)
    # The toolkit's texture already holds the padding, and the padding is added once more.
    assert label.height == max(dp(44), label.texture_size[1] + 2 * dp(10))
    label.text = LONG_TEXT
    clock.step(frames=3)
    assert label.height == pytest.approx(label.texture_size[1] + 2 * dp(10), abs=1)
    assert label.height > dp(100) and label.width == dp(200)


def test_height_change_within_one_pixel_is_ignored(ws, clock):
    label = ws.RoundedLabel(text="x")
    clock.step(frames=2)
    label.height = 100
    label._on_texture_size(label, (180, 100 - 2 * dp(10) + 1))
    assert label.height == 100
    label._on_texture_size(label, (180, 100 - 2 * dp(10) + 1.5))
    assert label.height == pytest.approx(101.5)
    label._on_texture_size(label, (180, 5))
    assert label.height == dp(44)


def test_single_line_label_keeps_its_height(ws, clock):
    label = ws.RoundedLabel(text=LONG_TEXT, multiline=False)
    clock.step(frames=3)
    assert label.height == dp(44)


def test_auto_height_stays_bound_after_multiline_is_turned_off(ws, clock):
    label = ws.RoundedLabel(text="x")
    clock.step(frames=2)
    label.multiline = False
    label._refresh()
    label.text = LONG_TEXT
    clock.step(frames=3)
    assert label.height > dp(44)


def test_theme_setters(ws):
    label = ws.RoundedLabel(text="x")
    before = [list(i.rgba) for i in drawn(label.canvas.before) if hasattr(i, "rgba")]
    label.set_bg_color([1, 0, 0, 1])
    assert [list(i.rgba) for i in drawn(label.canvas.before) if hasattr(i, "rgba")] == before
    label.set_text_color([0, 1, 0, 1])
    assert label.color == [0, 1, 0, 1]
    label.set_text_color(None)
    label.set_text_color([])
    assert label.color == [0, 1, 0, 1]


@pytest.mark.parametrize("padding, expected", [
    ((4, 6), (4.0, 6.0)),
    ([1, 2, 3, 4], (1.0, 2.0)),
])
def test_padding_pair(ws, padding, expected):
    assert ws.RoundedLabel(text="x", padding=padding)._get_padding() == expected


def drawn_lines(label):
    label.texture_update()
    return ["".join(word.text for word in line.words) for line in label._label._cached_lines]


@pytest.mark.parametrize("kwargs, lines, smaller", [
    ({"text": "Called"}, ["Called"], True),                       # the word is wider than the box
    ({"text": "Called it"}, ["Called", "it"], True),
    ({"text": "to be or"}, ["to be", "or"], False),               # words that fit wrap at spaces
    ({"text": "Called", "multiline": False, "shorten": False}, ["Called"], True),
    ({"text": "Called", "multiline": False}, None, False),        # a shortening label cuts on purpose
])
def test_a_wrapping_label_never_cuts_a_word(ws, clock, kwargs, lines, smaller):
    label = ws.RoundedLabel(font_size=20, size=(60, 60), padding=(2, 2), **kwargs)
    clock.step(frames=2)
    shown = drawn_lines(label)
    if lines is None:
        assert len(shown) == 1 and shown[0].endswith("...")
    else:
        assert shown == lines
    assert (label.font_size < 20) == smaller


def test_the_given_font_size_comes_back_with_room_and_a_new_one_is_fitted_too(ws, clock):
    label = ws.RoundedLabel(text="Called", font_size=20, size=(60, 60), padding=(2, 2))
    clock.step(frames=2)
    assert label.font_size < 20
    label.width = 300
    clock.step(frames=2)
    assert label.font_size == 20
    label.font_size = 40  # set from outside, as the table's resize does
    label.width = 60
    clock.step(frames=2)
    assert drawn_lines(label) == ["Called"] and label.font_size < 20
    label.width = 300
    clock.step(frames=2)
    assert label.font_size == 40


def test_a_font_size_given_equal_to_the_fitted_one_is_the_one_kept(ws, clock):
    # The resize gives the size the label has just fitted its word to: that size is the one asked
    # for from then on, not the larger one given before it.
    label = ws.RoundedLabel(text="Called", font_size=40, size=(60, 60), padding=(2, 2))
    clock.step(frames=2)
    fitted = label.font_size
    assert fitted < 40
    label.font_size = fitted
    label.text = "主牌"
    label.width = 300
    clock.step(frames=2)
    assert label.font_size == fitted


def test_words_measured_once_are_not_measured_again_as_a_layout_resizes_labels(ws, clock, monkeypatch):
    # A layout sets a label's size several times over; the widths of its words in a font stay.
    import kivy.core.text as core_text
    measured = []

    class Counted(core_text.Label):
        def get_extents(self, text):
            measured.append((text, self.options["font_size"]))
            return super().get_extents(text)
    monkeypatch.setattr(core_text, "Label", Counted)
    import uuid
    words = [f"W{uuid.uuid4().hex[:6]}" for _ in range(2)]  # words no earlier test measured
    labels = [ws.RoundedLabel(text=f"{words[0]} of the {words[1]}", font_size=17, size=(400, 60)) for _ in range(3)]
    clock.step(frames=2)
    for width in (380, 390, 400):
        for label in labels:
            label.width = width
        clock.step(frames=2)
    assert sorted(measured) == sorted({(piece, 17) for piece, _ in measured})  # each piece once in its font
    assert {piece for piece, _ in measured} >= set(words)


def test_a_fitted_font_size_is_whole_and_words_are_measured_only_at_whole_sizes(ws, clock, monkeypatch):
    # Text is drawn at the whole part of its size, and every size opens the font anew: a label a
    # layout narrows step by step opens no font for each fraction it passes through.
    import kivy.core.text as core_text
    measured = []

    class Counted(core_text.Label):
        def get_extents(self, text):
            measured.append(self.options["font_size"])
            return super().get_extents(text)
    monkeypatch.setattr(core_text, "Label", Counted)
    import uuid
    label = ws.RoundedLabel(text=f"Widest{uuid.uuid4().hex[:8]}", font_size=20.5, size=(600, 60), padding=(2, 2))
    clock.step(frames=2)
    assert label.font_size == 20.5
    fitted = []
    for width in (130, 120, 110, 100, 90):
        label.width = width
        clock.step(frames=2)
        fitted.append(label.font_size)
    assert all(size < 20.5 and size == int(size) for size in fitted) and fitted == sorted(fitted, reverse=True)
    assert fitted[-1] < fitted[0]
    assert {size for size in measured if size != 20.5} <= set(range(4, 21))
