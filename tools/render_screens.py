"""Renders the application's screens and popups to PNG files.

    .venv/bin/python tools/render_screens.py [output folder] [scene name ...]   (default: build/render/screens)

Every scene is rendered three times: English and Chinese on a desktop window, and English on
a phone-sized window with the phone's popup sizes. Files are named <scene>_<eng|chn|phone>.png.

Scenes live in tools/screen_scenes/<area>.py: each module has SCENES, a list of
Scene(name, show), where show(quorvan) opens what is to be seen over the single-player screen.
The driver closes every popup after each picture. The module is imported under a temporary
HOME and offline (the built-in site address does not resolve). Without a display it starts
its own Xvfb.
"""
import importlib
import os
import pkgutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [ROOT, os.path.join(ROOT, "tests"), os.path.join(ROOT, "tools")]

from support.display import headless_environment, stop_display  # noqa: E402

headless_environment()
os.environ["HOME"] = tempfile.mkdtemp(prefix="quorv-render-home-")
os.environ["XDG_DATA_HOME"] = os.path.join(os.environ["HOME"], ".local", "share")
os.environ.pop("QUORVAN_WEB_BASE", None)

from kivy.base import EventLoop  # noqa: E402
from kivy.clock import Clock  # noqa: E402
from kivy.core.window import Window  # noqa: E402
from kivy.uix.modalview import ModalView  # noqa: E402

from QuorvCode import quorvan  # noqa: E402
import screen_scenes  # noqa: E402

VARIANTS = (  # name, language, device type, window size
    ("eng", "ENG", "desktop", (1280, 800)),
    ("chn", "CHN", "desktop", (1280, 800)),
    ("phone", "ENG", "phone", (960, 440)),
)


def settle(seconds=0.5):
    end = Clock.get_time() + seconds
    while Clock.get_time() < end:
        EventLoop.idle()


def all_scenes():
    scenes = []
    for info in sorted(pkgutil.iter_modules(screen_scenes.__path__), key=lambda i: i.name):
        scenes += importlib.import_module(f"screen_scenes.{info.name}").SCENES
    return scenes


def use_variant(language, device, size):
    quorvan.set_gui_language(language, True)
    quorvan.language = language
    quorvan.DEVICE_TYPE = device
    Window.size = size
    quorvan.on_window_resize()
    settle(0.2)


def show_table():
    """The single-player screen under the popups, as the application shows it."""
    quorvan.background_color = quorvan.AppBackground.clear_color(quorvan.theme_main)
    Window.clearcolor = quorvan.background_color
    background = quorvan.AppBackground(theme=quorvan.theme_main)
    screen = quorvan.SinglePlayerScreen(name="single_player")
    background.add_widget(screen)
    Window.add_widget(background)
    if hasattr(screen, "root"):
        quorvan.GameScreen.game_app = screen
    return background


def close_popups():
    for child in list(Window.children):
        if isinstance(child, ModalView):
            child.dismiss(animation=False)
    settle(0.1)


def main():
    args = sys.argv[1:]
    out_dir = args.pop(0) if args and not args[0].isidentifier() else os.path.join(ROOT, "build", "render", "screens")
    os.makedirs(out_dir, exist_ok=True)
    EventLoop.ensure_window()
    scenes = [s for s in all_scenes() if not args or s.name in args]
    for variant, language, device, size in VARIANTS:
        use_variant(language, device, size)
        background = show_table()
        for scene in scenes:
            scene.show(quorvan)
            settle()
            path = os.path.join(out_dir, f"{scene.name}_{variant}.png")
            os.replace(Window.screenshot(path), path)  # the window numbers its screenshots
            print(path)
            close_popups()
        Window.remove_widget(background)
    stop_display()


if __name__ == "__main__":
    main()
