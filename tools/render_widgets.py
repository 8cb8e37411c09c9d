"""Renders every widget of the kit, in both themes, to PNG files.

    .venv/bin/python tools/render_widgets.py [output folder]   (default: build/render)

Writes widgets_*.png (buttons, labels), inputs_*.png (text inputs, menus, selectors, with the menu
and a spinner open), entries_*.png (file rows, check boxes, images) and avatar_picker_*.png (the
picker popup, English on dark, Chinese on light). Without a display it starts its own Xvfb.
"""
import os
import struct
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [ROOT, os.path.join(ROOT, "tests")]

from support.display import headless_environment, stop_display  # noqa: E402

headless_environment()

from kivy.config import Config  # noqa: E402

Config.set("graphics", "width", "960")
Config.set("graphics", "height", "720")

from kivy.base import EventLoop  # noqa: E402
from kivy.clock import Clock  # noqa: E402
from kivy.core.window import Window  # noqa: E402
from kivy.uix.boxlayout import BoxLayout  # noqa: E402
from kivy.uix.gridlayout import GridLayout  # noqa: E402
from kivy.resources import resource_add_path  # noqa: E402
from kivy.uix.label import Label  # noqa: E402

from QuorvCode import widgetset as ws  # noqa: E402


def write_icon(path, size=32):
    """A small yellow disc on transparency, standing in for a button image."""
    rows = []
    for y in range(size):
        row = bytearray(b"\x00")
        for x in range(size):
            inside = (x - size / 2 + 0.5) ** 2 + (y - size / 2 + 0.5) ** 2 <= (size / 2 - 1) ** 2
            row += bytes((250, 200, 40, 255) if inside else (0, 0, 0, 0))
        rows.append(bytes(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows)))
                  + chunk(b"IEND", b""))
    return path


def use_app_fonts():
    """The game maps the default font to faces with Chinese glyphs; so does the rendering."""
    from kivy.core.text import LabelBase
    fonts = os.path.join(ROOT, "QuorvCode", "fonts")
    regular, bold = (os.path.join(fonts, f"NotoSansSC-{face}.ttf") for face in ("Regular", "Bold"))
    if os.path.exists(regular) and os.path.exists(bold):
        LabelBase.register(name="Roboto", fn_regular=regular, fn_bold=bold)


def caption(text, theme):
    colour = (1, 1, 1, 0.7) if theme == "Dark" else (0.1, 0.1, 0.2, 0.8)
    return Label(text=text, color=colour, size_hint_y=None, height=22, halign="left", font_size=13)


def buttons(icon):
    def custom():
        button = ws.RoundedButtonImg(text="Custom colour")
        button.set_bg_color([0.55, 0.2, 0.35, 1])
        return button

    makers = [
        lambda: ws.RoundedButtonImg(text="Default"),
        lambda: ws.RoundedButtonImg(text="Accent", use_accent=False),
        custom,
        lambda: ws.RoundedButtonImg(text="Pressed"),  # pressed once laid out, as a touch would
        lambda: ws.RoundedButtonImg(text="Disabled", disabled=True),
        lambda: ws.RoundedButtonImg(text="No shadow", shadow_enabled=False),
        lambda: ws.RoundedButtonImg(text="Flat", flat_bg=True),
        lambda: ws.RoundedButtonImg(text="Flat disabled", flat_bg=True, flat_bg_alpha=0.3, disabled=True),
        lambda: ws.RoundedButtonImg(text="With image", image_source=icon),
        lambda: ws.RoundedButtonImg(image_source=icon, size=(52, 52)),
        lambda: ws.RoundedButtonImg(text="Square corners", corner_radius=0),
        lambda: ws.RoundedButtonImg(text="Big text", font_size=22),
    ]
    made = [make() for make in makers]
    made[1].use_accent = True
    return made


def image_buttons(icon):
    plain = ws.ImageButton(source=icon, size=(60, 60))
    hovered = ws.AvatarImageButton(source=icon, size=(60, 60))
    hovered.on_enter()
    disabled = ws.ImageButton(source=icon, size=(60, 60), disabled=True)
    return [plain, hovered, disabled]


def labels():
    return [
        ws.RoundedLabel(text="A rounded label wraps its text and grows to fit it, line after line, "
                             "whatever the text holds.", size=(250, 44)),
        ws.RoundedLabel(text="Single line, shortened from the right when it does not fit", multiline=False,
                        size=(220, 44)),
        ws.RoundedLabel(text="No shadow, no border", show_shadow=False, show_border=False),
        ws.ColoredBoxLayout(bg_color=[0.2, 0.25, 0.4, 1], size_hint=(None, None), size=(160, 60)),
    ]


def row(widgets, height):
    grid = GridLayout(rows=1, spacing=18, size_hint_y=None, height=height)
    for widget in widgets:
        grid.add_widget(widget)
    return grid


def screen(theme, icon):
    Window.clearcolor = ws.AppBackground.clear_color(theme)
    root = ws.AppBackground(theme=theme)
    column = BoxLayout(orientation="vertical", padding=24, spacing=10)
    made = buttons(icon)
    column.add_widget(caption(f"{theme} theme: rounded buttons", theme))
    for start in (0, 4, 8):
        column.add_widget(row(made[start:start + 4], 60))
    column.add_widget(caption("Image buttons: plain, hovered, disabled", theme))
    column.add_widget(row(image_buttons(icon), 64))
    column.add_widget(caption("Rounded labels and a coloured box", theme))
    column.add_widget(row(labels(), 110))
    column.add_widget(Label())
    root.add_widget(column)
    return root, made[3]


def text_inputs(theme):
    accent = [0.25, 0.3, 0.55, 1] if theme == "Light" else None
    made = [
        ws.RoundedInput(hint_text="Email address"),
        ws.RoundedInput(text="typed text"),
        ws.RoundedInput(text="focused"),
        ws.RoundedInput(text="wrong code", error=True),
        ws.RoundedInput(text="disabled", disabled=True),
        ws.RoundedInput(text="flat field", flat_bg=True),
        ws.RoundedInput(text="centred", halign="center"),
        ws.RoundedInput(text="secret", password=True),
    ]
    for field in made:
        field.size = (210, 44)
        if accent:
            field.set_bg_color(accent)
    return made


def progress_bars():
    bars = [ws.LabeledProgressBar(value=0), ws.LabeledProgressBar(value=37, max=120),
            ws.LabeledProgressBar(value=12.0), ws.LabeledProgressBar(value=80, text="Level 7")]
    bars[3].set_bar_color([0.2, 0.75, 0.4, 1])
    bars[3].set_text_color([0.1, 0.1, 0.1, 1])
    for bar in bars:
        bar.size_hint = (None, None)
        bar.size = (200, 30)
    return bars


def switches():
    made = [ws.ColoredSwitch(), ws.ColoredSwitch(active=True), ws.ColoredSwitch(active=True, color=[0.9, 0.4, 0.2, 1]),
            ws.ColoredSwitch(active=True, disabled=True)]
    for switch in made:
        switch.size_hint = (None, None)
        switch.size = (70, 32)
    return made


def selectors(theme):
    panel_bg = ws.AppBackground.clear_color(theme)
    menu = ws.KivyMenu(text="Menu", size=(140, 44))
    for text, disabled in (("New game", False), ("History", False), ("Save", True), ("Load", False)):
        menu.register(ws.RoundedButtonImg(text=text, disabled=disabled))
    menu.set_menu_panel_color(panel_bg, theme)
    closed = ws.StyledSpinner(values=["Dark", "Light"], text=theme, size=(150, 44))
    opened = ws.StyledSpinner(values=["Last trick", "Last 3 tricks", "Whole round"], size=(170, 44),
                              dropdown_height=38)
    for spinner in (closed, opened):
        spinner.set_selected_color(ws.BTN_ACCENT if theme == "Dark" else [0.3, 0.4, 0.7, 1])
        spinner.set_panel_color(panel_bg, theme)
    return menu, closed, opened


def tabbed_panels():
    kwargs = dict(btn_bg_color=list(ws.BTN_ACCENT), btn_text_color=list(ws.TEXT_PRIMARY), size_hint=(None, None),
                  size=(300, 150))
    filled = ws.CustomTabbedPanel(["All", "Monthly", "Weekly"], **kwargs)
    filled.set_content_background_color([0.12, 0.14, 0.22, 1])
    filled.set_tab_content(0, Label(text="1. Ada   2140\n2. Lin   1985\n3. Bo   1720", font_size=14))
    waiting = ws.CustomTabbedPanel(["Stats", "Friends"], **kwargs)
    waiting.set_content_background_color([0.2, 0.22, 0.3, 1])
    return [filled, waiting]


def inputs_screen(theme):
    Window.clearcolor = ws.AppBackground.clear_color(theme)
    root = ws.AppBackground(theme=theme)
    column = BoxLayout(orientation="vertical", padding=24, spacing=8)
    fields = text_inputs(theme)
    column.add_widget(caption(f"{theme} theme: rounded inputs (hint, text, focused, error, disabled, flat, centred, "
                              "password)", theme))
    column.add_widget(row(fields[:4], 48))
    column.add_widget(row(fields[4:], 48))
    column.add_widget(caption("Progress bars; switches off, on, own colour, disabled; a divider", theme))
    column.add_widget(row(progress_bars(), 34))
    column.add_widget(row(switches() + [Label()], 34))
    divider = ws.CustomDivider()
    column.add_widget(divider)
    menu, closed, opened = selectors(theme)
    column.add_widget(caption("Menu button (open), spinners (closed, open), tabbed panels (content, loading)", theme))
    column.add_widget(row([menu, closed, opened, Label(size_hint_x=None, width=200)], 48))
    column.add_widget(Label(size_hint_y=None, height=150))
    column.add_widget(row(tabbed_panels(), 150))
    column.add_widget(Label())
    root.add_widget(column)
    return root, fields[2], menu, opened


def picker_folder(scratch, icon):
    """A folder to browse: sub-folders, a few avatar files and files the picker leaves out."""
    import shutil
    import zipfile
    folder = os.path.join(scratch, "avatars")
    for sub in ("holiday [2024]", "screenshots", ".cache"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    shutil.copy(icon, os.path.join(folder, "sun.png"))
    write_icon(os.path.join(folder, "Moon.png"), size=96)
    with zipfile.ZipFile(os.path.join(folder, "wave.zip"), "w") as archive:
        archive.write(icon, "frame.png")
    for name in ("notes.txt", ".hidden.png"):
        with open(os.path.join(folder, name), "w") as out:
            out.write("x")
    return folder


def entry_widgets(theme, icon):
    """File rows, check boxes in their states and the image with a fallback."""
    column = BoxLayout(orientation="vertical", padding=24, spacing=10)
    column.add_widget(caption(f"{theme} theme: file rows (folder, file, literal brackets)", theme))
    rows = BoxLayout(orientation="vertical", spacing=4, size_hint_y=None, height=160)
    for text, is_dir in (("../", True), ("[DIR] holiday [2024]/", True), ("sun.png", False)):
        rows.add_widget(ws.FileRow("/x", print, is_dir, text=text, font_size=16, color=(1, 1, 1, 1)))
    column.add_widget(rows)
    column.add_widget(caption("Check boxes: off, on, disabled off, disabled on, large on, radio group of three", theme))
    boxes = [ws.ScalableCheckBox(size_hint=(None, None), size=(32, 32)),
             ws.ScalableCheckBox(size_hint=(None, None), size=(32, 32), active=True),
             ws.ScalableCheckBox(size_hint=(None, None), size=(32, 32), disabled=True),
             ws.ScalableCheckBox(size_hint=(None, None), size=(32, 32), disabled=True, active=True),
             ws.ScalableCheckBox(size_hint=(None, None), size=(64, 64), active=True)]
    boxes += [ws.ScalableCheckBox(size_hint=(None, None), size=(32, 32), group="g", active=i == 1) for i in range(3)]
    column.add_widget(row(boxes, 70))
    column.add_widget(caption("Image with fallback: a loadable source, a failed one on its fallback", theme))
    good = ws.RobustImage(source=icon, size_hint=(None, None), size=(64, 64), fit_mode="contain")
    failed = ws.RobustImage(source="missing.png", fallback_source=icon, size_hint=(None, None), size=(64, 64),
                            fit_mode="contain")
    failed.dispatch("on_error", Exception("not found"))
    column.add_widget(row([good, failed], 70))
    column.add_widget(Label())
    return column


def code_entry_widgets(theme):
    """Password fields masked and shown, code inputs empty, half typed (focused) and complete."""
    column = BoxLayout(orientation="vertical", padding=24, spacing=12)
    light = theme == "Light"
    colours = ([0.86, 0.88, 0.95, 1], [0.1, 0.1, 0.2, 1]) if light else (None, None)

    def themed(widget):
        if colours[0]:
            widget.set_bg_color(colours[0])
            widget.set_text_color(colours[1])
        return widget

    column.add_widget(caption(f"{theme} theme: password field, masked and shown; recoloured eye button", theme))
    masked = themed(ws.PasswordField(size=(280, 48)))
    shown = themed(ws.PasswordField(size=(280, 48)))
    recoloured = themed(ws.PasswordField(size=(280, 48)))
    for field in (masked, shown, recoloured):
        field.password_input.text = "hunter2!"
    shown.toggle_visibility()
    recoloured.set_btn_color([0.55, 0.2, 0.35, 1])
    column.add_widget(row([masked, shown, recoloured], 56))
    column.add_widget(caption("Verification code: empty, typed up to the focused third box, complete", theme))
    codes = []
    for digits in ("", "12", "\uff10\uff18\uff11\uff15\uff12\uff17"):  # the last one typed in full width
        code = ws.VerificationCodeInput(size_hint=(None, None), size=(420, 64),
                                        bg_color=colours[0], text_color=colours[1])
        code.set_code_from_string(digits)
        codes.append(code)
        row_box = BoxLayout(size_hint_y=None, height=70)
        row_box.add_widget(code)
        column.add_widget(row_box)
    column.add_widget(Label())
    return column, codes[1]


def render_pickers(out_dir, scratch, icon):
    folder = picker_folder(scratch, icon)
    for theme in ("Dark", "Light"):
        Window.clearcolor = ws.AppBackground.clear_color(theme)
        root = ws.AppBackground(theme=theme)
        root.add_widget(entry_widgets(theme, icon))
        Window.add_widget(root)
        settle(0.6)
        path = os.path.join(out_dir, f"entries_{theme.lower()}.png")
        root.export_to_png(path)
        Window.remove_widget(root)
        print(path)

        root = ws.AppBackground(theme=theme)
        column, half_typed = code_entry_widgets(theme)
        root.add_widget(column)
        Window.add_widget(root)
        settle(0.3)
        half_typed.clear_code()  # focus moves from the first box to the first empty one, now shown
        half_typed.set_code_from_string("12")
        settle(0.3)
        path = os.path.join(out_dir, f"code_entry_{theme.lower()}.png")
        os.replace(Window.screenshot(path), path)
        half_typed.clear_code()
        for box in half_typed.boxes:
            box.focus = False
        Window.remove_widget(root)
        print(path)

        root = ws.AppBackground(theme=theme)
        Window.add_widget(root)
        picker = ws.AvatarPicker(start_path=folder, language="CHN" if theme == "Light" else "ENG",
                                 size_hint=(0.8, 0.8))
        picker.open(animation=False)
        picker._select_path(os.path.join(folder, "Moon.png"))
        end = Clock.get_time() + 3
        while " px" not in picker.info_text and Clock.get_time() < end:
            EventLoop.idle()
        settle(0.3)
        path = os.path.join(out_dir, f"avatar_picker_{theme.lower()}.png")
        os.replace(Window.screenshot(path), path)  # the window numbers its screenshots
        picker.dismiss(animation=False)
        Window.remove_widget(root)
        print(path)


def settle(seconds=0.4):
    end = Clock.get_time() + seconds
    while Clock.get_time() < end:
        EventLoop.idle()


def render_inputs(theme, out_dir):
    root, focused, menu, spinner = inputs_screen(theme)
    Window.add_widget(root)
    settle()
    focused.focus_input()
    menu.dispatch("on_release")
    spinner._sel_btn.dispatch("on_release")
    settle()
    path = os.path.join(out_dir, f"inputs_{theme.lower()}.png")
    os.replace(Window.screenshot(path), path)  # the window adds a counter to the name
    menu._dropdown.dismiss()
    spinner._dropdown.dismiss()
    focused.focus = False
    settle(0.1)
    Window.remove_widget(root)
    return path


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "render")
    os.makedirs(out_dir, exist_ok=True)
    EventLoop.ensure_window()
    use_app_fonts()
    resource_add_path(os.path.join(ROOT, "QuorvCode"))  # the asset base: images/eye_open.png ...
    with tempfile.TemporaryDirectory() as scratch:
        icon = write_icon(os.path.join(scratch, "icon.png"))
        for theme in ("Dark", "Light"):
            root, pressed = screen(theme, icon)
            Window.add_widget(root)
            settle()
            pressed.dispatch("on_press")
            settle(0.1)
            path = os.path.join(out_dir, f"widgets_{theme.lower()}.png")
            root.export_to_png(path)
            Window.remove_widget(root)
            print(path)
            print(render_inputs(theme, out_dir))
        render_pickers(out_dir, scratch, icon)
    stop_display()


if __name__ == "__main__":
    main()
