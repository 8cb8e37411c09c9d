"""HoverBehavior and the two image buttons: pointer tracking, overlay, disabled look, lifetime."""
import pytest
from kivy.uix.relativelayout import RelativeLayout

from support.kivy_env import collected
from widgetset.helpers import drawn

IMAGE_BUTTONS = ["ImageButton", "AvatarImageButton"]


@pytest.fixture(params=IMAGE_BUTTONS)
def make(ws, request):
    return getattr(ws, request.param)


@pytest.fixture
def pointer(kivy_window):
    def move(x, y):
        if tuple(kivy_window.mouse_pos) == (x, y):
            kivy_window.property("mouse_pos").dispatch(kivy_window)  # the same place, notified again
        else:
            kivy_window.mouse_pos = (x, y)
    yield move
    kivy_window.mouse_pos = (-1000, -1000)


def overlay(button):
    return drawn(button.canvas.after)


def test_bases_in_order(ws):
    from kivy.uix.behaviors import ButtonBehavior
    from kivy.uix.image import AsyncImage, Image
    assert ws.ImageButton.__bases__ == (ws.HoverBehavior, ButtonBehavior, Image)
    assert ws.AvatarImageButton.__bases__ == (ws.HoverBehavior, ButtonBehavior, AsyncImage)
    assert ws.HoverBehavior.__bases__ == (object,)


def test_defaults(make, clock):
    button = make()
    assert tuple(button.size) == (50, 50) and tuple(button.size_hint) == (None, None)
    assert button.source == "" and button.fit_mode == "contain" and button.hover_border is None
    clock.step()
    assert button.opacity == 1 and button.hovered is False and button.hover_enabled is True


def test_keywords_reach_the_bases(ws, make, red_png):
    button = make(source=red_png, size_hint=(1, 1), fit_mode="fill", opacity=0.5, anim_delay=0.1)
    assert (button.source, tuple(button.size_hint), button.fit_mode) == (red_png, (1, 1), "fill")
    assert button.anim_delay == 0.1
    button.card = ("7", "♠")  # callers attach their own value
    with pytest.raises(TypeError):
        make("x.png")


def test_disabled_look_follows_one_frame_later(make, clock):
    button = make(disabled=True)
    clock.step()
    assert button.opacity == 0.1
    button.disabled = False
    assert button.opacity == 0.1
    clock.step()
    assert button.opacity == 1
    button.disabled = True
    button.disabled = False
    clock.step()
    assert button.opacity == 1


def test_hover_inside_a_moved_relative_layout(make, clock, shown, pointer):
    holder = shown(RelativeLayout(pos=(100, 100), size=(300, 300), size_hint=(None, None)))
    button = make(pos=(10, 10))
    holder.add_widget(button)
    seen = []
    button.bind(hovered=lambda _w, value: seen.append(value))
    pointer(115, 115)
    assert button.hovered is True and seen == [True]
    assert overlay(button)[0].rgba == [1, 1, 0, 0.5]
    assert tuple(button.hover_border.pos) == (10, 10) and tuple(button.hover_border.size) == (50, 50)
    holder.pos = (300, 200)
    pointer(115, 115)
    assert button.hovered is False and button.hover_border is None and overlay(button) == []
    pointer(360, 260)  # the upper right corner counts as inside
    assert button.hovered is True


def test_overlay_follows_the_button_and_leaves_nothing_behind(make, shown, pointer):
    button = shown(make(pos=(0, 0), pos_hint={}))
    for _ in range(5):
        pointer(20, 20)
        pointer(200, 200)
    assert overlay(button) == []
    pointer(20, 20)
    button.pos = (5, 6)
    button.size = (70, 80)
    assert tuple(button.hover_border.pos) == (5, 6) and tuple(button.hover_border.size) == (70, 80)
    assert button.hovered is True  # evaluated again only at the next pointer move
    assert len(overlay(button)) == 2


def test_hover_switched_off_freezes_the_state(make, shown, pointer):
    button = shown(make(pos=(0, 0), pos_hint={}, hover_enabled=False))
    pointer(20, 20)
    assert button.hovered is False and overlay(button) == []
    button.on_enter()  # a direct call is guarded too
    assert overlay(button) == []
    button.hover_enabled = True
    pointer(20, 20)
    button.hover_enabled = False
    pointer(500, 500)
    assert button.hovered is True and button.hover_border is not None
    button.hover_enabled = True
    pointer(500, 500)
    assert button.hovered is False and button.hover_border is None


def test_disabled_button_still_shows_the_overlay(make, clock, shown, pointer):
    button = shown(make(pos=(0, 0), pos_hint={}, disabled=True))
    clock.step()
    pointer(20, 20)
    assert button.hover_border is not None and button.opacity == 0.1


def test_widget_off_the_window_keeps_its_hover(make, kivy_window, pointer):
    button = make(pos=(0, 0), pos_hint={})
    kivy_window.add_widget(button)
    pointer(20, 20)
    kivy_window.remove_widget(button)
    pointer(500, 500)
    assert button.hovered is True and button.hover_border is not None
    kivy_window.add_widget(button)
    try:
        pointer(500, 500)
        assert button.hovered is False and button.hover_border is None
    finally:
        kivy_window.remove_widget(button)


def test_leave_and_update_without_overlay_do_nothing(make):
    button = make()
    button.on_leave()
    button.update_hover(button, (1, 2))
    assert button.hover_border is None and overlay(button) == []


def test_mixin_hooks_are_plain_methods(ws, kivy_window, pointer):
    from kivy.uix.widget import Widget

    class Tracked(ws.HoverBehavior, Widget):
        pass

    widget = Tracked(pos=(0, 0), size=(40, 40), size_hint=(None, None))
    kivy_window.add_widget(widget)
    try:
        pointer(10, 10)
        assert widget.hovered is True
        widget.on_mouse_pos(kivy_window, (100, 100))
        assert widget.hovered is False
    finally:
        kivy_window.remove_widget(widget)


def test_dropped_buttons_are_collected(ws, clock, red_png, pointer):
    from QuorvCode.quietbind import bind_debounced_once

    def image_button():
        button = ws.ImageButton(source=red_png, size_hint=(1, 1), fit_mode="fill")
        button.hover_enabled = False
        holder = RelativeLayout()
        holder.add_widget(button)
        bind_debounced_once(button, "on_release", lambda *a: None, 0.15)
        clock.step()
        return holder

    def rounded_button():
        button = ws.RoundedButtonImg(text="Play", image_source=red_png)
        button.bind(on_press=button._refresh)
        bind_debounced_once(button, "on_release", lambda *a: None, 0.15)
        button.hide()
        button.show()
        clock.step(frames=3)
        return button

    def hovered_avatar():
        button = ws.AvatarImageButton(source=red_png)
        button.on_enter()
        clock.step()
        return button

    for make in (image_button, rounded_button, hovered_avatar):
        assert collected(make), make.__name__
    pointer(10, 10)  # the window no longer calls dropped buttons
