"""Renders the application's screens and popups to PNG files.

    .venv/bin/python tools/render_screens.py [output folder]   (default: build/render)

Starts the application as `make run` does, but under its own Xvfb, with a fresh home and the
tests' stand-in game server as the site, and photographs the window: the splash screen
(splash_<language>_<online|offline>.png, splash_phone.png) and the single-player screen that
the start-up opens (single_player_<language>.png, single_player_phone.png), with any popup
the start-up shows on top of it.
"""
import os
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [ROOT, os.path.join(ROOT, "tests")]

from support.display import headless_environment, stop_display  # noqa: E402

headless_environment()
HOME = tempfile.mkdtemp(prefix="quorv-render-home-")
os.environ.update({"HOME": HOME, "XDG_DATA_HOME": os.path.join(HOME, ".local", "share")})

from support.gameserver.server import GameServer  # noqa: E402

SERVER = GameServer()
os.environ["QUORVAN_WEB_BASE"] = SERVER.url

from kivy.app import App  # noqa: E402
from kivy.base import EventLoop  # noqa: E402
from kivy.clock import Clock  # noqa: E402
from kivy.core.window import Window  # noqa: E402

from QuorvCode import quorvan  # noqa: E402

DESKTOP = (1280, 720)
PHONE = (405, 720)  # a phone held upright, at the desktop's height


def settle(seconds=0.6):
    end = Clock.get_time() + seconds
    while Clock.get_time() < end:
        EventLoop.idle()


def settle_until(condition, timeout=20.0):
    deadline = time.monotonic() + timeout
    while not condition():
        if time.monotonic() > deadline:
            raise RuntimeError("the application did not get there in time")
        EventLoop.idle()


def shot(folder, name, widget=None):
    """The whole window, popups included; or only `widget`, drawn off screen at its size (a
    resized window under Xvfb photographs badly)."""
    settle()
    target = os.path.join(folder, name)
    if widget is None:
        os.replace(Window.screenshot(name=target), target)  # the window numbers its screenshots
    else:
        widget.export_to_png(target)
    print("wrote", target)


def in_language(language):
    quorvan.language = language
    quorvan.set_gui_language(language, True)


def splash_screens(folder):
    for language in ("ENG", "CHN"):
        in_language(language)
        for connected, state in ((True, "online"), (False, "offline")):
            quorvan.isConnected = connected
            root = quorvan.AppBackground(theme=quorvan.theme_main)
            manager = quorvan.ScreenManager()
            manager.add_widget(quorvan.SplashScreen(name="splash"))
            root.add_widget(manager)
            Window.add_widget(root)
            shot(folder, f"splash_{language.lower()}_{state}.png")
            if (language, state) == ("ENG", "offline"):
                Window.size = PHONE
                shot(folder, "splash_phone.png", root)
                Window.size = DESKTOP
            Window.remove_widget(root)
    quorvan.isConnected = True


def started_application(folder, language, phone=False):
    """Builds the application as its run does and lets the start-up reach the table."""
    in_language(language)
    application = quorvan.TabloraApp()
    root = application.build()
    Window.add_widget(root)
    if phone:
        Window.size = PHONE
    settle_until(lambda: application.sm.current == "single_player")
    settle(1.0)  # the slide transition and the first frames of the table
    shot(folder, f"single_player_{'phone' if phone else language.lower()}.png", root if phone else None)
    for widget in list(Window.children):
        Window.remove_widget(widget)
    App._running_app = None
    Window.size = DESKTOP


def main():
    folder = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "build", "render"))
    os.makedirs(folder, exist_ok=True)
    EventLoop.ensure_window()
    Window.size = DESKTOP
    settle()  # the window's first frames after the resize come out black
    splash_screens(folder)
    started_application(folder, "ENG")
    started_application(folder, "CHN")
    started_application(folder, "ENG", phone=True)
    SERVER.close()
    stop_display()


if __name__ == "__main__":
    main()
