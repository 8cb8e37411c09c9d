"""RoundedInputBase and RoundedInput: keyword routing, forwarding to the inner field, the look table."""
import pytest
from kivy.metrics import dp

from widgetset.helpers import approx_colour, line_box, no_new_instructions

BLUE = [0.2, 0.4, 0.9, 1]


@pytest.fixture
def field(ws, clock, shown):
    """A shown rounded input at (10, 20), 200 x 40, laid out."""
    made = shown(ws.RoundedInput(bg_color=BLUE, pos=(10, 20), size=(200, 40)))
    clock.step()
    return made


def look(shell):
    """Surface and border colours, border width, shadow and shimmer alphas, as one flat list."""
    return [*shell._surface_color.rgba, *shell._border_color.rgba, shell._border_line.width, shell._shadow_color.a,
            shell._shimmer_color.a]


def state(surface, border, width, shadow=0.45, shimmer=0.06):
    return pytest.approx([*surface, *border, width, shadow, shimmer])


def test_defaults_of_a_bare_shell(ws, clock, shown):
    shell = shown(ws.RoundedInputBase())
    clock.step(frames=2)
    inner = shell.input
    assert type(inner) is ws._BareTextInput and type(ws.RoundedInput().input) is ws._DebouncedPasteInner
    assert tuple(shell.size) == (dp(260), dp(48)) and tuple(shell.size_hint) == (None, None)
    assert tuple(inner.pos) == tuple(shell.pos) and tuple(inner.size) == tuple(shell.size)
    assert inner.font_size == dp(14) and list(inner.padding) == [dp(16), dp(12), dp(16), dp(12)]
    assert inner.multiline is False and inner.write_tab is False
    assert list(inner.foreground_color) == list(ws.TEXT_PRIMARY)
    assert list(inner.hint_text_color) == list(ws.TEXT_PLACEHOLDER)
    assert list(inner.cursor_color) == list(ws.CURSOR_COLOR)
    assert list(inner.selection_color) == approx_colour(ws.SELECTION_COLOR)
    shell.bg_color[0] = 0.5
    assert ws.SURFACE_RESTING[0] != 0.5


def test_keywords_reach_the_shell_or_the_field(ws):
    shell = ws.RoundedInput(text="abc", hint_text="Email", size_hint=(1, None), height=dp(40),
                            text_color=[1, 0, 0, 1], font_size=20, multiline=True)
    inner = shell.input
    assert (inner.text, inner.hint_text, inner.font_size, inner.multiline) == ("abc", "Email", 20, True)
    assert tuple(shell.size_hint) == (1, None) and shell.height == dp(40)
    assert tuple(inner.size_hint) == (1, 1) and inner.pos_hint == {"x": 0, "y": 0}
    assert list(inner.foreground_color) == [1, 0, 0, 1] and list(shell.text_color) == [1, 0, 0, 1]
    assert "text" not in vars(shell) and "hint_text" not in vars(shell)


def test_inner_field_events_bind_through_keywords(ws):
    seen = []
    shell = ws.RoundedInput(on_text_validate=lambda field: seen.append(field))
    shell.input.dispatch("on_text_validate")
    assert seen == [shell.input]


def test_reads_and_writes_forward_to_the_field(ws, clock):
    shell = ws.RoundedInput(text="abc")
    clock.step()
    assert shell.text == "abc" and shell.password is False
    shell.text = "changed"
    shell.hint_text = "hint"
    assert (shell.input.text, shell.input.hint_text) == ("changed", "hint")
    shell.error = True
    shell.clear()
    assert shell.input.text == "" and shell.error is False
    shell.disabled = True
    assert shell.input.disabled is True and ws.FloatLayout.disabled.__get__(shell) is False


@pytest.mark.parametrize("name", ["_missing", "__nothing__", "no_such_attribute", "input"])
def test_names_that_are_not_forwarded(ws, name):
    shell = ws.RoundedInput()
    with pytest.raises(AttributeError) as caught:
        ws.RoundedInputBase.__getattr__(shell, name)
    assert str(caught.value) == name
    if name != "input":
        with pytest.raises(AttributeError, match=name):
            getattr(shell, name)


def test_shell_without_a_field_yet(ws):
    seen = {}

    class Probe(ws.RoundedInputBase):
        def _make_inner(self, **inner):
            seen.update(input=self.input, focus=self.focus)
            self.focus = True  # ignored: nothing to focus
            self.hint_text = "early"  # no field yet: lands on the shell
            with pytest.raises(AttributeError, match="^text$"):
                self.text
            return ws._BareTextInput(**inner)

    shell = Probe()
    assert seen == {"input": None, "focus": False}
    assert vars(shell)["hint_text"] == "early" and shell.input.hint_text == ""


def test_focus_stands_for_the_field(ws, field):
    assert field.focus is False
    field.focus_input()
    assert field.input.focus is True and field.focus is True
    field.focus = False
    assert field.input.focus is False


@pytest.mark.parametrize("flat, focused, disabled", [
    (False, [0.23, 0.46, 1.0, 1], [0.12, 0.24, 0.54, 1]),
    (True, [0.23, 0.46, 1.0, 1], [0.2, 0.4, 0.9, 0.1]),
])
def test_surface_derivations(ws, flat, focused, disabled):
    shell = ws.RoundedInput(bg_color=BLUE, flat_bg=flat)
    assert shell._surface_resting() == BLUE and shell._surface_resting() is not shell.bg_color
    assert shell._surface_focused() == approx_colour(focused)
    assert shell._surface_disabled() == approx_colour(disabled)


def test_derivations_follow_the_class_constants(ws):
    class Softer(ws.RoundedInput):
        FOCUS_BRIGHTEN = 1.5
        DISABLED_DARKEN = 0.5

    shell = Softer(bg_color=[0.4, 0.4, 0.4, 0.8])
    assert shell._surface_focused() == approx_colour([0.6, 0.6, 0.6, 0.8])
    assert shell._surface_disabled() == approx_colour([0.2, 0.2, 0.2, 0.8])


def test_look_follows_focus_error_and_disabled(ws, clock, field):
    focused = [0.23, 0.46, 1.0, 1]
    rest = state(BLUE, ws.BORDER_RESTING, dp(1))
    assert look(field) == rest
    field.focus_input()
    assert look(field) == state(focused, ws.BORDER_FOCUSED, dp(1.5))
    field.set_error()
    assert look(field) == state(focused, ws.BORDER_ERROR, dp(1.5))
    field.focus = False
    assert look(field) == state(BLUE, ws.BORDER_ERROR, dp(1.5))
    field.set_error(False)
    assert look(field) == rest
    field.disabled = True
    assert look(field) == rest  # one tick later
    clock.step()
    assert look(field) == state([0.12, 0.24, 0.54, 1], [0, 0, 0, 0], dp(1), shadow=0, shimmer=0)
    field.focus_input()  # a disabled field keeps its look
    assert look(field)[:4] == pytest.approx([0.12, 0.24, 0.54, 1])
    field.disabled = False
    clock.step()
    assert look(field) == rest


def test_states_given_to_the_constructor_show(ws, clock, shown):
    wrong = shown(ws.RoundedInput(bg_color=BLUE, error=True))
    off = shown(ws.RoundedInput(bg_color=BLUE, disabled=True))
    clock.step()
    assert look(wrong) == state(BLUE, ws.BORDER_ERROR, dp(1.5))
    assert look(off) == state([0.12, 0.24, 0.54, 1], [0, 0, 0, 0], dp(1), shadow=0, shimmer=0)


def test_re_enabled_field_keeps_its_error_border(ws, clock, field):
    field.set_error(True)
    field.disabled = True
    clock.step()
    field.disabled = False
    clock.step()
    assert look(field)[4:9] == pytest.approx([*ws.BORDER_ERROR, dp(1.5)])


def test_last_of_several_disabled_changes_decides(ws, clock, field):
    field.disabled = True
    field.disabled = False
    field.disabled = True
    clock.step()
    assert look(field)[:4] == pytest.approx([0.12, 0.24, 0.54, 1])


def test_colour_setters(ws, field):
    field.focus_input()
    field.set_bg_color((0.4, 0.4, 0.4, 1))
    assert list(field._surface_color.rgba) == pytest.approx([0.46, 0.46, 0.46, 1])
    assert type(field.bg_color).__name__ == "ObservableList"
    field.set_text_color((0, 1, 0, 1))
    assert list(field.input.foreground_color) == [0, 1, 0, 1]


def test_a_colour_without_four_components_is_refused(ws, field):
    field.focus_input()
    with pytest.raises(ValueError, match="4 components"):
        field.set_bg_color([0.1, 0.2, 0.3])


def test_shadow_and_shimmer_flags(ws, field):
    shadow_pos = tuple(field._shadow_rect.pos)
    field.show_shadow = False
    field.show_shimmer = False
    assert (field._shadow_color.a, field._shimmer_color.a) == (0, 0)
    assert tuple(field._shadow_rect.pos) == shadow_pos == (10 + dp(3), 20 - dp(4))
    field.show_shadow = True
    assert field._shadow_color.a == pytest.approx(0.45)


def test_layers_follow_the_shell(ws, field):
    field.pos = (30, 40)
    field.size = (300, 60)
    assert tuple(field._surface_rect.pos) == (30, 40) and tuple(field._surface_rect.size) == (300, 60)
    assert tuple(field._shimmer_rect.pos) == pytest.approx((30, 40 + 60 - 18))
    assert tuple(field._shimmer_rect.size) == pytest.approx((300, 18))
    assert line_box(field._border_line) == (30, 40, 300, 60)
    field.height = 2
    assert tuple(field._shimmer_rect.size) == pytest.approx((300, dp(1)))
    assert field._shimmer_rect.pos[1] == pytest.approx(40 + 2 - dp(1))


def test_flat_shell_draws_its_surface_alone(ws, clock, shown):
    shell = shown(ws.RoundedInput(flat_bg=True, bg_color=BLUE, size=(200, 40)))
    clock.step()
    assert look(shell)[4:8] == [0, 0, 0, 0] and look(shell)[9:] == [0, 0]
    assert tuple(shell._shadow_rect.size) == (0, 0) and shell._border_line.width == pytest.approx(0.01)
    shell.disabled = True
    clock.step()
    shell.size = (220, 40)
    assert look(shell)[:4] == pytest.approx([0.2, 0.4, 0.9, 0.1])


def test_no_instructions_are_made_after_construction(ws, field):
    with no_new_instructions(field):
        field.focus_input()
        field.set_error()
        field.size = (250, 50)
        field.set_bg_color([0.1, 0.1, 0.1, 1])
