"""Renders the application's screens and popups to PNG files.

    .venv/bin/python tools/render_screens.py [--theme Dark|Light] [output folder] [scene name ...]
                                             (default: build/render/screens, the "Dark" main theme)

Every scene is rendered in English and Chinese at each window profile of
tests/support/window_profiles.py (800x600, 1280x720, 1920x1080, a 720x1600 phone at density 2
upright and turned), each profile and language in a fresh interpreter, since the window size and the
pixel density are fixed when the toolkit loads. Files are named <scene>_<profile>_<eng|chn>.png.

Scenes live in tools/screen_scenes/<area>.py: each module has SCENES, a list of
Scene(name, show, table, after, answered), where table(quorvan) builds the table screen the
picture stands on (the single-player screen unless the scene says otherwise), show(quorvan) opens
what is to be seen over it and after(quorvan) puts back module state that show changed; the
picture waits for the server calls show started unless `answered` is false (a loading state).
The driver builds a new table for every scene and closes every popup after each picture. The module is started in the variant's language under a temporary HOME and offline (the built-in site
address does not resolve). The tool starts its own Xvfb, large enough for every profile.

Renders are deterministic: the clock moves one frame's time at each frame however loaded the
machine is, a picture waits until no step of the scene is due soon and no animation runs, and
every animated picture on the window (the avatars) is stopped at its first frame, so two renders
of one scene are alike pixel for pixel. tools/compare_screens.py
renders two checkouts this way and compares them.
"""
import importlib
import os
import pkgutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path[:0] = [ROOT, os.path.join(ROOT, "tests"), os.path.join(ROOT, "tools")]

from support.window_profiles import PROFILES  # noqa: E402

LANGUAGES = ("ENG", "CHN")
SCREEN = "2000x1700"  # the Xvfb screen: the largest profile fits on it


def all_scenes():
    import screen_scenes
    scenes = []
    for info in sorted(pkgutil.iter_modules(screen_scenes.__path__), key=lambda i: i.name):
        scenes += importlib.import_module(f"screen_scenes.{info.name}").SCENES
    return scenes


def filling():
    """True while a panel on the window still fills its list (a slice of rows per frame)."""
    from kivy.core.window import Window
    return any(not fill.stopped for child in Window.children for widget in child.walk()
               if (fill := getattr(widget, "_fill", None)) is not None)


FRAME = 1 / 30  # seconds of the clock's time that each frame of a render takes


def clock_by_frames():
    """From now on the clock's time moves FRAME at each frame, however long the frame took: what
    a picture shows (an animation's progress, a notice that lasts some seconds) follows the
    frames run, not the load of the machine."""
    from kivy.clock import Clock
    clock = object.__getattribute__(Clock, "_obj")  # the clock behind Kivy's context proxy
    now = [clock.time()]
    real_tick = clock.tick

    def tick():
        now[0] += FRAME
        real_tick()
    clock.time = lambda: now[0]
    clock.tick = tick
    clock._max_fps = 0  # no waits for the real time of the next frame


SOON = 1.0  # seconds: a widget's own step due this soon is part of the picture (a scroll bar's fade)


def steps_due():
    """True while an animation runs, the clock holds a step for the next frame (a deferred draw,
    the next link of a scene's chain of steps) or a step of a widget on the window due within SOON."""
    from kivy.animation import Animation
    from kivy.clock import Clock
    from kivy.uix.widget import Widget
    if Animation._instances:
        return True
    for event in Clock.get_events():
        if event.loop or event.timeout > SOON:
            continue
        owner = getattr(event.get_callback(), "__self__", None)
        if event.timeout == 0 or (isinstance(owner, Widget) and owner.get_root_window() is not None):
            return True
    return False


def settle(seconds=0.5, loading=15.0, answers=True):
    """Runs frames for `seconds`, and on while steps are due (steps_due), the image loader still
    hands over pictures, a panel still fills its list or, with `answers`, a server call waits on
    its worker."""
    from kivy.base import EventLoop
    from kivy.clock import Clock
    from kivy.loader import Loader

    from support.threads import background_calls, outcomes_waiting
    end, give_up = Clock.get_time() + seconds, time.monotonic() + loading

    def busy():
        answering = answers and (background_calls() or outcomes_waiting())
        return Loader._q_load or Loader._q_done or Loader._client or filling() or answering or steps_due()
    while Clock.get_time() < end or (busy() and time.monotonic() < give_up):
        EventLoop.idle()


def store_start_settings(language, theme):
    """Leaves a settings file with `language` and the main `theme` in the fresh HOME, so the
    module starts in them and every text and colour made at start-up (the offline notice among
    them) is in them. The first ensure_dir of a process fixes the data folder, so the module reads
    the file written here."""
    import json

    from QuorvCode import savedata
    folder = savedata.ensure_dir(None)
    with open(folder / "params.dat", "w", encoding="utf-8") as stored:
        json.dump({"language": language, "theme_main": theme}, stored)


def stop_animations():
    """Stops every animated picture on the window at its first frame, as its own clock would
    show it: the avatars change frames by their own clocks, which no two renders share. The
    pictures stay animated pictures to the window's drawing (their delay is kept)."""
    from kivy.core.window import Window
    from kivy.uix.image import Image
    for child in Window.children:
        for widget in child.walk():
            core = getattr(widget, "_coreimage", None)
            if isinstance(widget, Image) and core is not None and core.anim_available:
                core.anim_reset(False)
                core._anim_index = 0
                core._anim()


def on_window(background, plain):
    """Lays the themed background on the window: as the window's own child, whose still layers
    the window keeps as one picture, or with `plain`, held by a layout, drawn by plain Kivy."""
    from kivy.core.window import Window
    from kivy.uix.floatlayout import FloatLayout
    if plain:
        holder = FloatLayout()
        holder.add_widget(background)
        Window.add_widget(holder)
    else:
        Window.add_widget(background)


def take_off(background):
    """Takes the themed background off the window, with the layout that holds it if any."""
    from kivy.core.window import Window
    holder = background.parent
    if holder is not Window:
        holder.remove_widget(background)
    Window.remove_widget(holder if holder is not Window else background)


def relaid(background, plain):
    """Lays the themed background on the window again, drawn as `plain` says."""
    take_off(background)
    on_window(background, plain)


def shown_scene(quorvan, scene, plain=False):
    """Lays a new table on the window and shows the scene over it; runs frames until the scene
    has settled, and stops its animated pictures. Returns the themed background of the table."""
    from kivy.base import EventLoop
    background = quorvan.AppBackground(theme=quorvan.theme_main)
    screen = scene.table(quorvan)
    background.add_widget(screen)
    on_window(background, plain)
    quorvan.GameScreen.game_app = screen
    scene.show(quorvan)
    settle(answers=scene.answered)
    if filling():
        print(f"WARNING {scene.name}: a panel was still filling its list when the picture was taken", flush=True)
    stop_animations()
    for _ in range(2):  # the first frames drawn again
        EventLoop.idle()
    settle(0, answers=scene.answered)  # what those frames started (a scroll bar shown, then faded)
    return background


def close_scene(quorvan, scene, background):
    """Closes every popup, puts back what the scene changed and takes its table off the window."""
    from kivy.core.window import Window
    from kivy.uix.modalview import ModalView
    for child in list(Window.children):
        if isinstance(child, ModalView):
            child.dismiss(animation=False)
    scene.after(quorvan)
    for widget in list(background.walk()):
        if getattr(widget, "_fill", None) is not None and widget.parent is not None:
            widget.parent.remove_widget(widget)  # its fill stops, as when the player closes it
    take_off(background)
    quorvan.GameScreen.game_app = None
    settle(0.1)


def render_variant(profile, language, out_dir, names, theme="Dark", plain=False):
    """In this interpreter: start the module at the profile, language and main theme, render
    each scene."""
    from support.display import headless_environment
    from support.window_profiles import apply_profile, before_kivy
    headless_environment(SCREEN)
    os.environ["HOME"] = tempfile.mkdtemp(prefix="quorv-render-home-")
    os.environ["XDG_DATA_HOME"] = os.path.join(os.environ["HOME"], ".local", "share")
    os.environ.pop("QUORVAN_WEB_BASE", None)
    before_kivy(profile)
    store_start_settings(language, theme)
    from kivy.base import EventLoop
    from kivy.core.window import Window

    from QuorvCode import quorvan
    EventLoop.ensure_window()
    clock_by_frames()
    apply_profile(quorvan, profile)
    settle(0.2)
    quorvan.background_color = quorvan.AppBackground.clear_color(quorvan.theme_main)
    Window.clearcolor = quorvan.background_color
    for scene in all_scenes():
        if names and scene.name not in names:
            continue
        background = shown_scene(quorvan, scene, plain)
        path = os.path.join(out_dir, f"{scene.name}_{profile}_{language.lower()}.png")
        os.replace(Window.screenshot(path), path)  # the window numbers its screenshots
        print(path, flush=True)
        close_scene(quorvan, scene, background)


def variant_command(profile, language, out_dir, names=(), theme="Dark", plain=False, game=None):
    """The command that renders one variant in a fresh interpreter; `game` names the checkout
    whose built module is drawn (this one by default), the scenes being this checkout's."""
    options = ["--theme", theme] + (["--plain"] if plain else []) + (["--game", game] if game else [])
    return [sys.executable, __file__, "--variant", profile, language, out_dir, *options, *names]


def run_variant(command):
    """Runs a variant command; the outcome's stderr holds what went wrong."""
    return subprocess.run(command, env=dict(os.environ, PYTHONPATH=ROOT), capture_output=True, text=True)


def variant_main(args):
    import argparse
    parser = argparse.ArgumentParser(prog="render_screens.py --variant")
    parser.add_argument("profile")
    parser.add_argument("language")
    parser.add_argument("out_dir")
    parser.add_argument("names", nargs="*")
    parser.add_argument("--theme", default="Dark")
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--game")
    options = parser.parse_intermixed_args(args)
    from support.display import stop_display
    try:
        if options.game:
            sys.path.insert(0, os.path.abspath(options.game))
            import QuorvCode
            if not os.path.abspath(QuorvCode.__file__).startswith(os.path.abspath(options.game) + os.sep):
                raise RuntimeError(f"QuorvCode came from {QuorvCode.__file__}, not from {options.game}")
        render_variant(options.profile, options.language, options.out_dir, options.names, options.theme,
                       options.plain)
    except Exception:  # the game's logging keeps it off the console: the caller shows it
        import traceback
        traceback.print_exc(file=sys.__stderr__)
        return 1
    finally:
        stop_display()  # the variant's own Xvfb, when its caller gave it no display
    return 0


def main(argv):
    if argv[:1] == ["--variant"]:
        return variant_main(argv[1:])
    theme = "Dark"
    if argv[:1] == ["--theme"]:
        theme = argv[1]
        argv = argv[2:]
    out_dir = argv.pop(0) if argv and not argv[0].isidentifier() else os.path.join(ROOT, "build", "render", "screens")
    out_dir = os.path.abspath(out_dir)
    os.makedirs(out_dir, exist_ok=True)
    from support.display import headless_environment, stop_display
    os.environ.pop("DISPLAY", None)
    headless_environment(SCREEN)
    failed = []
    try:
        for profile in PROFILES:
            for language in LANGUAGES:
                done = run_variant(variant_command(profile, language, out_dir, argv, theme))
                print(done.stdout, end="")
                if done.returncode != 0:
                    failed.append(f"{profile} {language}:\n{done.stderr[-3000:]}")
    finally:
        stop_display()
    for failure in failed:
        print("FAILED", failure, file=sys.stderr)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
