"""RoundedButtonImg: pressed look, the deferred disabled repaint, hide and show."""
import pytest
from kivy.metrics import dp
from kivy.uix.boxlayout import BoxLayout

from widgetset.helpers import approx_colour


@pytest.fixture
def button(ws, clock):
    made = ws.RoundedButtonImg(text="Play", size=(100, 40), pos=(10, 20))
    clock.step()
    return made


@pytest.mark.parametrize("accent, pressed", [
    (False, (0.2122, 0.2637, 0.4984, 1.0)),
    (True, (0.1962, 0.2894, 0.8168, 1.0)),
])
def test_press_and_release_looks(ws, clock, accent, pressed):
    button = ws.RoundedButtonImg(size=(100, 40), pos=(10, 20))
    clock.step()
    button.use_accent = accent
    button.dispatch("on_press")
    assert button.bg_color_instr.rgba == approx_colour(pressed)
    assert button.shimmer_color_instr.a == pytest.approx(0.02)
    assert tuple(button.shadow_rect.pos) == (10 + dp(1), 20 - dp(1))
    button.dispatch("on_release")
    assert button.shimmer_color_instr.a == pytest.approx(0.06)
    assert tuple(button.shadow_rect.pos) == (10 + dp(3), 20 - dp(4))
    assert button.bg_color_instr.rgba == approx_colour(ws.BTN_ACCENT if accent else ws.BTN_DEFAULT)


def test_pressed_surface_is_opaque(button):
    button.set_bg_color([0.5, 0.5, 0.5, 0.5])
    button.dispatch("on_press")
    assert button.bg_color_instr.rgba == approx_colour((0.41, 0.41, 0.41, 1.0))
    button.dispatch("on_release")
    assert button.bg_color_instr.rgba == approx_colour((0.5, 0.5, 0.5, 0.5))


def test_press_keeps_a_collapsed_shadow(button):
    button.disable_shadow()
    button.dispatch("on_press")
    assert tuple(button.shadow_rect.size) == (0, 0) and button.shadow_color_instr.a == 0


def test_press_easing_is_one_object_per_press(button):
    button.dispatch("on_press")
    first = button._press_anim
    button.dispatch("on_press")
    assert first is not None and button._press_anim is not first and first.duration == pytest.approx(0.06)
    assert type(button)._press_anim is None


def test_flat_button_only_fades_its_image(ws, clock):
    button = ws.RoundedButtonImg(flat_bg=True)
    clock.step()
    surface = list(button.bg_color_instr.rgba)
    button.dispatch("on_press")
    assert button.img.opacity == 0.55 and button.bg_color_instr.rgba == surface
    button.dispatch("on_release")
    assert button.img.opacity == 1 and button.bg_color_instr.rgba == surface


def test_touch_presses_only_an_enabled_button(ws, clock, shown):
    from kivy.tests.common import UnitTestTouch
    button = shown(ws.RoundedButtonImg(pos=(0, 0), pos_hint={}, size=(100, 40)))
    clock.step()
    presses = []
    button.bind(on_press=lambda *a: presses.append("press"), on_release=lambda *a: presses.append("release"))
    for disabled in (False, True):
        button.disabled = disabled
        clock.step()
        touch = UnitTestTouch(50, 20)
        touch.touch_down()
        touch.touch_up()
    assert presses == ["press", "release"]


def test_each_disabled_change_repaints_on_the_next_frame(ws, button, clock):
    button.disabled = True
    assert button.bg_color_instr.rgba == approx_colour(ws.BTN_DEFAULT)
    clock.step()
    assert button.bg_color_instr.rgba == approx_colour(ws.BTN_DISABLED)
    button.disabled = False
    button.disabled = True
    button.disabled = False
    clock.step()
    assert button.bg_color_instr.rgba == approx_colour(ws.BTN_DEFAULT)


def row_of(ws, clock, **first):
    row = BoxLayout(size=(300, 50), size_hint=(None, None))
    buttons = [ws.RoundedButtonImg(text=t, size_hint=(1, 1), **(first if t == "assign" else {}))
               for t in ("assign", "play")]
    for b in buttons:
        row.add_widget(b)
    clock.step(frames=2)
    return row, buttons


def test_hide_twice_then_show_restores_the_first_saved_layout(ws, clock):
    row, (assign, play) = row_of(ws, clock)
    assign.hide()
    assign.hide()
    assert (assign._saved_size_hint_x, assign._saved_width) == (1, 150)
    assert (assign.opacity, assign.disabled, assign.size_hint_x, assign.width) == (0, True, 0, 0)
    assert assign.size_hint_y == 1
    clock.step(frames=2)
    assert play.width == 300 and row.height == 50
    assign.show()
    assert (assign.opacity, assign.disabled, assign.size_hint_x) == (1, False, 1)
    clock.step(frames=3)
    assert assign.width == play.width == 150


def test_show_gives_a_fixed_width_button_its_width_back(ws, clock):
    button = ws.RoundedButtonImg(size_hint=(None, 1), width=120)
    button.width = 120
    button.hide()
    button.show()
    assert button.size_hint_x is None and button.width == 120


def test_show_without_hide_changes_nothing(ws, button):
    button.disabled = True
    button.show()
    assert button.disabled is True and button.opacity == 1


def test_button_disabled_before_hide_comes_back_enabled(ws, button):
    button.disabled = True
    button.hide()
    button.show()
    assert button.disabled is False


def test_canvas_matches_the_final_position_two_frames_after_show(ws, clock):
    row, (assign, play) = row_of(ws, clock)
    play.hide()
    clock.step(frames=3)
    play.show()
    clock.step(frames=2)
    assert tuple(play.bg_rect.pos) == tuple(play.pos) == (150, 0)
    assert tuple(play.bg_rect.size) == (150, 50)
    assert play.bg_color_instr.rgba == approx_colour(ws.BTN_DEFAULT)
