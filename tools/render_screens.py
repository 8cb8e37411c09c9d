"""Renders the application's screens and popups to PNG files, under Xvfb.

    .venv/bin/python tools/render_screens.py [output folder] [scene ...]   (default: build/render)

Each scene is rendered in English and Chinese at each window profile of
tests/support/window_profiles.py (1280x720, 1920x1080, a 720x1600 phone at density 2 upright
and turned), every
picture in a fresh interpreter: <scene>_<profile>_<ENG|CHN>.png. Without a display the tool
starts its own Xvfb. The module starts offline, with a temporary HOME.

A scene is a function of the module that returns the widget to draw; add yours to SCENES.
"""
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [ROOT, os.path.join(ROOT, "tests")]

LANGUAGES = ("ENG", "CHN")


def single_player(quorvan):
    return quorvan.SinglePlayerScreen(name="single_player")


def single_player_signed_in(quorvan):
    quorvan.IS_LOGGED_IN = True
    return single_player(quorvan)


def multi_player(quorvan):
    return quorvan.MultiPlayerScreen(name="multi_player")


SCENES = {
    "single_player": single_player,
    "single_player_signed_in": single_player_signed_in,
    "multi_player": multi_player,
}


def settle(seconds=0.5, loading=5.0):
    """Runs frames for `seconds`, and on while the image loader still hands over pictures."""
    from kivy.base import EventLoop
    from kivy.clock import Clock
    from kivy.loader import Loader
    EventLoop.ensure_window()
    end, give_up = Clock.get_time() + seconds, time.monotonic() + loading
    while Clock.get_time() < end or (Loader._q_load or Loader._q_done or Loader._client) and time.monotonic() < give_up:
        EventLoop.idle()


def render_one(scene, profile, language, path):
    """In this interpreter: start the module at the profile, build the scene, write the PNG."""
    from support.display import headless_environment
    from support.window_profiles import apply_profile, before_kivy
    headless_environment()
    home = tempfile.mkdtemp(prefix="quorv-render-home-")
    os.environ.update({"HOME": home, "XDG_DATA_HOME": os.path.join(home, ".local", "share")})
    os.environ.pop("QUORVAN_WEB_BASE", None)
    before_kivy(profile)
    from QuorvCode import quorvan
    apply_profile(quorvan, profile)
    if language != quorvan.language:
        quorvan.set_gui_language(language, True)
        quorvan.language = language
    root = quorvan.AppBackground(theme=quorvan.theme_main)
    quorvan.Window.clearcolor = quorvan.AppBackground.clear_color(quorvan.theme_main)
    root.add_widget(SCENES[scene](quorvan))
    quorvan.Window.add_widget(root)
    settle()
    root.export_to_png(path)


def main(argv):
    if len(argv) >= 5 and argv[1] == "--one":
        render_one(*argv[2:6])
        return 0
    names = [a for a in argv[1:] if a in SCENES]
    folders = [a for a in argv[1:] if a not in SCENES]
    out = os.path.abspath(folders[0] if folders else os.path.join(ROOT, "build", "render"))
    os.makedirs(out, exist_ok=True)
    from support.display import headless_environment, stop_display
    from support.window_profiles import PROFILES
    headless_environment()
    failed = 0
    try:
        for scene in names or SCENES:
            for profile in PROFILES:
                for language in LANGUAGES:
                    path = os.path.join(out, f"{scene}_{profile}_{language}.png")
                    done = subprocess.run([sys.executable, __file__, "--one", scene, profile, language, path],
                                          env=dict(os.environ, PYTHONPATH=ROOT), capture_output=True, text=True)
                    if done.returncode == 0 and os.path.exists(path):
                        print(path)
                    else:
                        failed += 1
                        print(f"FAILED {scene} {profile} {language}\n{done.stdout}{done.stderr}", file=sys.stderr)
    finally:
        stop_display()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
