"""The window's root draws its still layers once into an off-screen picture: what the window
shows is what plain Kivy draws, a frame of an animated picture redraws only the picture, and
layers at opacity 0 or wholly under an opaque panel are out of the draw."""
import os

import pytest
from kivy.graphics import Color, Fbo, Rectangle
from kivy.graphics.opengl import GL_RGB, GL_UNSIGNED_BYTE, glReadPixels
from kivy.uix.floatlayout import FloatLayout
from kivy.uix.image import Image
from kivy.uix.label import Label
from kivy.uix.stencilview import StencilView
from kivy.uix.widget import Widget

import QuorvCode

AVATAR = os.path.join(os.path.dirname(QuorvCode.__file__), "avatars", "avatar_1.zip")
PICTURE = (300, 200, 160, 160)  # x, y, width, height of the animated picture


def draw(clock):
    """Frames until every deferred step of the widgets has run."""
    from kivy.base import EventLoop
    clock.run_for(0.5, fps=20)
    for _ in range(3):
        EventLoop.idle()


def pixels(window):
    return glReadPixels(0, 0, *window.size, GL_RGB, GL_UNSIGNED_BYTE)


class Panel(FloatLayout):
    """A layer over the picture: opaque (one rectangle of full alpha) or see-through."""

    def __init__(self, box, alpha, **kwargs):
        super().__init__(size_hint=(None, None), pos=box[:2], size=box[2:], **kwargs)
        with self.canvas.before:
            Color(0.2, 0.3, 0.4, alpha)
            Rectangle(pos=self.pos, size=self.size)
        self.add_widget(Label(text="on the panel", pos=(self.right - 200, self.top - 40), size_hint=(None, None),
                              size=(200, 40)))


def table(ws, over=None):
    """A root with buttons, a text running past its box, a hidden button, the animated
    picture and, drawn after it, `over`."""
    root = ws.AppBackground(theme="Dark")
    scene = FloatLayout()
    scene.add_widget(ws.RoundedButtonImg(text="New", pos=(40, 40), size_hint=(None, None), size=(160, 50),
                                        pos_hint={}))
    scene.add_widget(Label(text="a line far longer than its box", pos=(40, 400), size_hint=(None, None),
                           size=(60, 30)))
    hidden = ws.RoundedButtonImg(text="Hidden", pos=(320, 500), size_hint=(None, None), size=(160, 50), pos_hint={})
    hidden.opacity = 0
    scene.add_widget(hidden)
    x, y, width, height = PICTURE
    picture = Image(source=AVATAR, pos=(x, y), size_hint=(None, None), size=(width, height),
                    anim_delay=1000)  # animated, but its frames change only when a test says
    scene.add_widget(picture)
    if over is not None:
        scene.add_widget(over)
    root.add_widget(scene)
    return root, picture, hidden


def redrawn(window):
    """The pixels of a frame that only puts the kept still picture back (nothing in it changed)."""
    from kivy.base import EventLoop
    window.canvas.ask_update()
    EventLoop.idle()
    return pixels(window)


def plain_then_cached(window, clock, root):
    """The window's pixels with `root` drawn by plain Kivy (held by a widget on the window),
    then drawn as the window's own child."""
    holder = Widget()
    holder.add_widget(root)
    window.add_widget(holder)
    draw(clock)
    plain = pixels(window)
    window.remove_widget(holder)
    holder.remove_widget(root)
    window.add_widget(root)
    draw(clock)
    return plain, pixels(window)


def shows_what_plain_kivy_draws(window, clock, root):
    """After the frames so far: the root taken off the window, then drawn both ways."""
    draw(clock)
    window.remove_widget(root)
    plain, cached = plain_then_cached(window, clock, root)
    return cached == plain and redrawn(window) == plain


def held_kinds(root):
    return {type(record[0]).__name__ + ":" + record[1] for record in root._still_layers._held.values()}


@pytest.mark.parametrize("over, picture_drawn", [
    (None, "live"),
    (lambda: Panel((200, 300, 500, 200), 1), "live"),  # the top of the picture lies under the panel
    (lambda: Panel((250, 150, 300, 300), 1), "covered"),
    (lambda: Panel((200, 300, 500, 200), 0.5), None),  # seen through: the picture stays in the cached picture
], ids=["alone", "under an opaque panel's edge", "wholly under an opaque panel", "under a see-through panel"])
def test_the_window_shows_what_plain_kivy_draws(ws, kivy_window, clock, package_fonts, over, picture_drawn):
    root, picture, hidden = table(ws, over() if over else None)
    try:
        plain, cached = plain_then_cached(kivy_window, clock, root)
        assert cached == plain and redrawn(kivy_window) == plain
        expected = {"Image:hidden", "RoundedButtonImg:hidden"}  # the hidden button and the buttons' empty images
        if picture_drawn:
            expected.add("Image:" + picture_drawn)
        assert held_kinds(root) == expected
        assert tuple(hidden.pos) == (320, 500) and hidden.collide_point(330, 510)  # where it was
    finally:
        kivy_window.remove_widget(root)


def clipped_panel():
    """An opaque panel over all of the picture, in a clip that ends above the picture's bottom
    (a list's row scrolled past the list's edge): the picture's bottom stays in sight."""
    clip = StencilView(pos=(200, 250), size=(500, 250), size_hint=(None, None))
    clip.add_widget(Panel((200, 150, 500, 350), 1))
    return clip


def test_a_panel_cut_off_by_its_clip_covers_only_what_is_seen_of_it(ws, kivy_window, clock, package_fonts):
    root, _, _ = table(ws, clipped_panel())
    try:
        plain, cached = plain_then_cached(kivy_window, clock, root)
        assert cached == plain and redrawn(kivy_window) == plain
        assert "Image:live" in held_kinds(root)
    finally:
        kivy_window.remove_widget(root)


def next_frame(picture):
    """Shows the animation's next frame, as its clock would, on the picture's rectangle (Kivy
    moves a canvas rule's values there just before it draws)."""
    from kivy.lang import Builder
    textures = picture._coreimage.image.textures
    picture.texture = textures[(textures.index(picture.texture) + 1) % len(textures)]
    Builder.sync()


@pytest.mark.parametrize("over, redraws", [(None, True), (lambda: Panel((250, 150, 300, 300), 1), False)],
                         ids=["live", "wholly covered"])
def test_a_frame_of_the_picture_redraws_the_picture_alone(ws, kivy_window, clock, package_fonts, over, redraws):
    root, picture, _ = table(ws, over() if over else None)
    kivy_window.add_widget(root)
    try:
        draw(clock)
        next_frame(picture)
        assert kivy_window.canvas.needs_redraw is redraws
        assert not root._still_layers._fbo.needs_redraw  # the still picture is not rendered again
        assert shows_what_plain_kivy_draws(kivy_window, clock, root)
    finally:
        kivy_window.remove_widget(root)


def test_layers_taken_out_come_back_when_shown_or_moved(ws, kivy_window, clock, package_fonts):
    root, picture, hidden = table(ws)
    kivy_window.add_widget(root)
    try:
        draw(clock)
        hidden.opacity = 1
        draw(clock)
        assert "RoundedButtonImg:hidden" not in held_kinds(root)
        scene = picture.parent
        scene.remove_widget(picture)  # a live picture leaves the window with its widget
        draw(clock)
        assert "Image:live" not in held_kinds(root)
        scene.add_widget(picture)
        hidden.opacity = 0
        assert shows_what_plain_kivy_draws(kivy_window, clock, root) and "Image:live" in held_kinds(root)
    finally:
        kivy_window.remove_widget(root)


def test_a_root_off_the_window_is_drawn_as_kivy_draws_it(ws, kivy_window, clock, package_fonts):
    root, picture, hidden = table(ws)
    kivy_window.add_widget(root)
    draw(clock)
    kivy_window.remove_widget(root)
    assert root.canvas not in kivy_window.canvas.children and root._still_layers._fbo is None
    assert root._still_layers._held == {}
    scene = picture.parent
    assert scene.canvas.indexof(picture.canvas) >= 0 and scene.canvas.indexof(hidden.canvas) >= 0
    assert not any(isinstance(instruction, Fbo) for instruction in instructions(kivy_window.canvas))


def instructions(group):
    for instruction in group.children:
        yield instruction
        if hasattr(instruction, "children"):
            yield from instructions(instruction)


def test_a_resized_window_and_a_theme_switch_show_what_plain_kivy_draws(ws, kivy_window, clock, package_fonts):
    root, _, _ = table(ws, Panel((200, 300, 500, 200), 1))
    kivy_window.add_widget(root)
    original = tuple(kivy_window.size)
    try:
        draw(clock)
        kivy_window.size = (700, 560)
        root.set_theme("Light")
        kivy_window.clearcolor = ws.AppBackground.clear_color("Light")
        assert shows_what_plain_kivy_draws(kivy_window, clock, root)
    finally:
        kivy_window.remove_widget(root)
        kivy_window.size = original
        kivy_window.clearcolor = ws.AppBackground.clear_color("Dark")
        draw(clock)


def test_a_window_resized_after_the_root_came_back_shows_what_plain_kivy_draws(ws, kivy_window, clock,
                                                                              package_fonts):
    """The window system may give the window's framebuffer its new size only after the first
    frame drawn at that size; the picture kept from that frame is not the one put back."""
    root, _, _ = table(ws, Panel((200, 300, 500, 200), 1))
    original = tuple(kivy_window.size)
    try:
        kivy_window.add_widget(root)
        draw(clock)
        kivy_window.size = (600, 450)
        draw(clock)
        kivy_window.remove_widget(root)
        plain_then_cached(kivy_window, clock, root)
        kivy_window.size = original
        draw(clock)
        kept = redrawn(kivy_window)
        kivy_window.remove_widget(root)
        plain, _ = plain_then_cached(kivy_window, clock, root)
        assert kept == plain
    finally:
        kivy_window.remove_widget(root)
        kivy_window.size = original
        draw(clock)


def sliding_table(ws):
    """A root whose screen manager slides from one screen of buttons and texts to another;
    returns the root, the manager and a label of the incoming screen."""
    from kivy.uix.screenmanager import Screen, ScreenManager, SlideTransition
    root = ws.AppBackground(theme="Dark")
    manager = ScreenManager(transition=SlideTransition(direction="up", duration=0.4))
    labels = []
    for name, y in (("out", 120), ("in", 300)):
        screen = Screen(name=name)
        screen.add_widget(ws.RoundedButtonImg(text=name, pos=(40, y), size_hint=(None, None), size=(160, 50),
                                              pos_hint={}))
        labels.append(Label(text=f"the {name} screen", pos=(260, y), size_hint=(None, None), size=(240, 40)))
        screen.add_widget(labels[-1])
        screen.add_widget(Panel((520, y - 60, 300, 180), 1))
        manager.add_widget(screen)
    root.add_widget(manager)
    return root, manager, labels[1]


def slide(window, clock, root, manager, label, changed_at):
    """The slide's frames, one every 1/30 s: each frame's pixels, and for each whether the
    window's picture was kept in it while the slide went on; the label's text changes in frame
    `changed_at`. Then the pixels of a frame drawn once the slide is over, and of one that only
    puts the kept picture back."""
    from kivy.base import EventLoop
    draw(clock)
    frames, kept_mid_slide = [], []
    manager.current = "in"
    while manager.transition.is_active:
        if len(frames) == changed_at:
            label.text = "changed while sliding"
        kept = root._still_layers._copies_kept()
        clock.now += 1 / 30
        EventLoop.idle()
        frames.append(pixels(window))
        if manager.transition.is_active:
            kept_mid_slide.append(root._still_layers._copies_kept() > kept)
    draw(clock)
    return frames, kept_mid_slide, pixels(window), redrawn(window)


@pytest.mark.parametrize("changed_at", [None, 3], ids=["still screens", "a text changed mid-slide"])
def test_a_sliding_screen_shows_in_every_frame_what_plain_kivy_draws(ws, kivy_window, clock, package_fonts,
                                                                     changed_at):
    root, manager, label = sliding_table(ws)
    holder = Widget()
    holder.add_widget(root)
    kivy_window.add_widget(holder)
    try:
        plain = slide(kivy_window, clock, root, manager, label, changed_at)[0::2]
    finally:
        kivy_window.remove_widget(holder)
    root, manager, label = sliding_table(ws)
    kivy_window.add_widget(root)
    try:
        frames, kept_mid_slide, after, put_back = slide(kivy_window, clock, root, manager, label, changed_at)
        assert len(frames) >= 6 and len(frames) == len(plain[0])
        assert [frame == expected for frame, expected in zip(frames, plain[0])] == [True] * len(frames)
        assert after == plain[1] and put_back == plain[1]
        assert not any(kept_mid_slide)  # a frame drawn anew at the next frame is not copied
    finally:
        kivy_window.remove_widget(root)


def test_a_picture_left_unkept_when_an_animation_stops_early_is_drawn_anew(ws, kivy_window, clock, package_fonts):
    """An animation stopped between two frames leaves the last frame drawn unkept: the next frame
    that would put the picture back draws the layers again."""
    from kivy.animation import Animation
    from kivy.base import EventLoop
    root, _, _ = table(ws)
    button = next(widget for widget in root.walk() if isinstance(widget, ws.RoundedButtonImg) and widget.text == "New")
    kivy_window.add_widget(root)
    try:
        draw(clock)
        redrawn(kivy_window)  # the copy of a new window is put back from its second keep on
        Animation(x=400, duration=1).start(button)
        for _ in range(3):
            clock.now += 1 / 30
            EventLoop.idle()
        Animation.cancel_all(button)
        put_back = redrawn(kivy_window)
        kivy_window.remove_widget(root)
        plain, _ = plain_then_cached(kivy_window, clock, root)
        assert 40 < button.x < 400 and put_back == plain
    finally:
        Animation.cancel_all(button)
        kivy_window.remove_widget(root)


@pytest.mark.parametrize("first", [True, False], ids=["the root drawn first", "a widget drawn before the root"])
def test_a_frame_putting_the_picture_back_leaves_the_clear_to_the_picture(ws, kivy_window, clock, package_fonts,
                                                                          monkeypatch, first):
    """The kept picture covers every pixel of the window: the window's own clear is left out when
    nothing is drawn before the picture."""
    from kivy.graphics import opengl
    root, _, _ = table(ws)
    under = Label(text="under the root", pos=(10, 10), size_hint=(None, None), size=(300, 40))
    holder = Widget()
    for widget in ([] if first else [under]) + [root]:
        holder.add_widget(widget)
    kivy_window.add_widget(holder)
    draw(clock)
    plain = pixels(kivy_window)
    kivy_window.remove_widget(holder)
    holder.clear_widgets()
    for widget in ([] if first else [under]) + [root]:
        kivy_window.add_widget(widget)
    try:
        draw(clock)
        clears = []
        real = opengl.glClear
        monkeypatch.setattr(opengl, "glClear", lambda mask: (clears.append(mask), real(mask)))
        assert redrawn(kivy_window) == plain
        assert len(clears) == (0 if first else 1)
    finally:
        kivy_window.remove_widget(root)
        kivy_window.remove_widget(under)


def test_a_change_foreseen_wrongly_costs_one_frame_drawn_anew(ws, kivy_window, clock, package_fonts):
    """An animation of a layer out of the draw foresees changes that never reach the picture: the
    frame drawn in place of the unkept picture is kept, and the frames after put it back."""
    from kivy.animation import Animation
    from kivy.base import EventLoop
    root, _, hidden = table(ws)
    text = next(widget for widget in root.walk() if isinstance(widget, Label) and widget.text.startswith("a line"))
    kivy_window.add_widget(root)
    try:
        draw(clock)
        Animation(x=hidden.x + 100, duration=10).start(hidden)
        text.text = "changed"
        clock.now += 1 / 30
        EventLoop.idle()  # drawn anew while the animation runs: not kept
        kept = root._still_layers._copies_kept()
        for _ in range(5):
            clock.now += 1 / 30
            kivy_window.canvas.ask_update()
            EventLoop.idle()
        assert root._still_layers._copies_kept() == kept + 1
        Animation.cancel_all(hidden)
        assert shows_what_plain_kivy_draws(kivy_window, clock, root)
    finally:
        Animation.cancel_all(hidden)
        kivy_window.remove_widget(root)


def next_frame_shown(window):
    """The pixels of the next frame, asked for by something outside the root."""
    from kivy.base import EventLoop
    window.canvas.ask_update()
    EventLoop.idle()
    return pixels(window)


@pytest.mark.parametrize("change", ["a longer text", "a child added"])
def test_a_covered_widget_that_comes_to_draw_past_the_panel_is_shown(ws, kivy_window, clock, package_fonts, change):
    """A label wholly under an opaque panel, out of the draw, that then draws past the panel's
    edges (a text longer than its box, a child beside it) is shown where the panel leaves it seen."""
    root, _, _ = table(ws)
    scene = root.children[0]
    under = Label(text="short", pos=(300, 200), size_hint=(None, None), size=(200, 40), font_size=30)
    scene.add_widget(under)
    scene.add_widget(Panel((250, 150, 300, 300), 1))
    kivy_window.add_widget(root)
    try:
        draw(clock)
        if change == "a longer text":
            under.text = "a text that runs far past both edges of the panel over it"
        else:
            under.add_widget(Label(text="beside", pos=(600, 250), size_hint=(None, None), size=(100, 40)))
        draw(clock)
        shown = next_frame_shown(kivy_window)
        kivy_window.remove_widget(root)
        plain, _ = plain_then_cached(kivy_window, clock, root)
        assert shown == plain, f"{sum(a != b for a, b in zip(shown, plain))} bytes differ from what plain Kivy draws"
    finally:
        kivy_window.remove_widget(root)
