"""The game's cost while nothing moves, and the longest pauses of its UI thread, under Xvfb
(software GL), beside plain Kivy copies of the same pictures measured in the same run.

Run from the checkout after `make build` (every case starts its own Xvfb of 1280x720):
    .venv/bin/python tools/bench/idle_and_pause_bench.py [--seconds 20] [--runs 3]
Side by side with another built checkout (before and after a change), in one run:
    .venv/bin/python tools/bench/idle_and_pause_bench.py --against /path/to/other/checkout
With one renderer thread, which the machine's load disturbs less: LP_NUM_THREADS=1 in front.

Idle: the processor time of the whole process (the UI thread and the software renderer's
threads) over --seconds with nothing moving, as a share of one core, after the screen has
settled; and the frames drawn (the window's buffer swaps) meanwhile, with those drawn in a
frame where no picture shown in the window (the avatars' own animations) changed its texture
counted apart: those are frames drawn with nothing changed on screen. A notice open at the start
(no sound device) is closed first: it would close itself during the span. Cases, each in a fresh process:
  plain     a Kivy App with one Label, 1280x720: the floor of any window
  single    the single-player table (the tour done in an earlier start)
  online    the table of an online table at the stand-in server (tests/support/gameserver)
  friends   the single-player table with the friends panel open (signed in at the stand-in)
After each case of this build the game writes what its window shows (the still layers as one
picture, the avatars with their files, frame durations, places and clips), and a plain Kivy
copy of it (plain_table_copy.py, no project module) is measured right after: the reference, as
a Kivy developer would draw that picture. The ratio is the game's share over its copy's, in the
same run; each figure is given as min / median / max of --runs runs.

Pauses: a thread posts a call to the UI thread every 50 ms; a call's pause is how long after its
posting it ran. For each flow, signed in at the stand-in, the longest pause is reported, and
the longest processor time the UI thread itself spent between two frames (which the machine's
load inflates far less): New, a whole round on auto play (its waits scaled by --pace) until its
records popup has closed itself, Save during it, Load after it (as a player can press it: the
popup takes every press while open), entering and leaving an online table, opening and closing each
panel, and a full garbage collection. The longest collector pass on the UI thread is given too.
--flows picks some of them; what one starts from runs unmeasured (New before the round, both before Load).
--frames lists every frame of each flow measured (frame_trace.py): where its time went.

Targets: every idle ratio to the copy at most 1.2 (medians), no frame drawn with nothing
changed, no pause and no UI-thread processor time between two frames over 100 ms, on a quiet
8-core machine. On a shared machine the figures wander: compare side by side in one run, and
say how loaded the machine was (the load average is printed).
"""
import argparse
import gc
import json
import os
import shutil
import statistics
import sys
import tempfile
import threading
import time
import uuid

import app_session_bench
import frame_trace
import plain_table_copy

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.normpath(os.path.join(HERE, "..", ".."))
IDLE_RATIO_TARGET = 1.2
PAUSE_TARGET_MS = 100.0
UI_WORK_TARGET_MS = 100.0
PROBE_SECONDS = 0.05
DRIVER_STEP = 0.1  # the bench's own steps: not at every frame, so that an idle frame stays idle
SETTLE_SECONDS = 8.0
WINDOW_SIZE = (1280, 720)  # every window, on an Xvfb screen of the same size
PASSWORD = "secret77"
IDLE_CASES = ("single", "online", "friends")
FLOWS = ("new", "round", "load", "table", "panels", "gc")  # the pauses' flows, in the order they run
FLOWS_NEEDED = {"round": ("new",), "load": ("new", "round")}  # what a flow starts from


# ---- in the measured process ---------------------------------------------------------------------

def process_ticks():
    """User and system time of every thread of this process, in seconds."""
    times = os.times()
    return times.user + times.system


class DrawCounter:
    """Counts the window's buffer swaps, and those in a frame where no picture shown in the window
    changed its texture (the avatars' own animations): those are frames drawn with nothing changed."""

    def __init__(self):
        from kivy.clock import Clock
        self.clock, self.swaps, self.unchanged, self.changed_at = Clock, 0, 0, set()

    def attach(self, window):
        from kivy.uix.image import Image
        for top in window.children:
            for widget in top.walk(restrict=True):
                if isinstance(widget, Image):
                    widget.fbind("texture", self.changed)
        window.fbind("children", self.changed)
        window.bind(on_flip=self.swapped)

    def changed(self, *_):
        self.changed_at.add(self.clock.frames)

    def swapped(self, *_):
        self.swaps += 1
        frame = self.clock.frames
        if frame not in self.changed_at and frame - 1 not in self.changed_at:
            self.unchanged += 1

    def reading(self):
        return self.swaps, self.unchanged


class PauseProbe(threading.Thread):
    """Posts a call to the UI thread every 50 ms; records (posted, pause) for each."""

    def __init__(self):
        super().__init__(daemon=True, name="pause probe")
        from kivy.clock import Clock
        self.clock, self.pauses, self.running = Clock, [], True

    def run(self):
        while self.running:
            posted = time.perf_counter()
            self.clock.schedule_once(lambda _dt, posted=posted: self.pauses.append(
                (posted, time.perf_counter() - posted)), 0)
            time.sleep(PROBE_SECONDS)

    def longest(self, start, end):
        inside = [pause for posted, pause in list(self.pauses) if start <= posted <= end]
        return max(inside) * 1000 if inside else float("nan")


class UiWork:
    """The UI thread's processor time between consecutive frames (a clock callback at every
    frame), and that of its garbage-collector passes."""

    def __init__(self):
        from kivy.clock import Clock
        self.frames, self.passes, self.collecting = [], [], None
        self.event = Clock.schedule_interval(self.frame, 0)
        gc.callbacks.append(self.collection)
        self.ui_thread = threading.get_ident()

    def frame(self, _dt):
        self.frames.append((time.perf_counter(), time.thread_time()))

    def collection(self, stage, _info):
        if threading.get_ident() != self.ui_thread:
            return
        if stage == "start":
            self.collecting = (time.perf_counter(), time.thread_time())
        elif self.collecting is not None:
            self.passes.append((self.collecting[0], time.thread_time() - self.collecting[1]))
            self.collecting = None

    def longest(self, start, end):
        frames = [frame for frame in self.frames if start <= frame[0] <= end]
        steps = [(later[1] - earlier[1]) * 1000 for earlier, later in zip(frames, frames[1:])]
        return max(steps, default=float("nan"))

    def longest_collection(self, start, end):
        return max((seconds * 1000 for began, seconds in self.passes if start <= began <= end), default=0.0)

    def stop(self):
        self.event.cancel()
        gc.callbacks.remove(self.collection)


class Driver:
    """Runs on the UI thread every DRIVER_STEP; each case is a generator that yields between steps."""

    bury_when_asked = app_session_bench.Driver.bury_when_asked  # the person's part in a round on auto play
    close_popups = app_session_bench.Driver.close_popups

    def __init__(self, quorvan, args):
        self.quorvan, self.args, self.result = quorvan, args, {}
        self.steps, self.done = None, False

    def tick(self, _dt):
        if self.done:
            return
        try:
            if self.steps is None:
                self.steps = getattr(self, "run_" + self.args.task)()
            next(self.steps)
        except StopIteration:
            self.finish()
        except Exception as error:  # a failed run must say why, not hang
            import traceback
            self.result["error"] = repr(error) + traceback.format_exc()
            self.finish()

    def finish(self):
        self.done = True
        if self.quorvan is not None:
            self.quorvan._round_control.stop_rounds()
        with open(self.args.out, "w", encoding="utf-8") as stream:
            json.dump(self.result, stream)
        from kivy.app import App
        App.get_running_app().stop()

    # -- waits

    def until(self, condition, what, seconds=120.0):
        deadline = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > deadline:
                raise TimeoutError(f"waited {seconds} s for {what}")
            yield

    def for_seconds(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            yield

    def table_shown(self):
        from kivy.app import App
        app = App.get_running_app()
        yield from self.until(lambda: app is not None and getattr(app, "sm", None) is not None
                              and app.sm.current == "single_player" and not app.sm.transition.is_active,
                              "the single-player table")
        self.app = app
        from kivy.core.window import Window
        Window.size = WINDOW_SIZE

    def nothing_on_its_way(self):
        """No background call running and no round reset waiting for its turn."""
        return not [t for t in threading.enumerate() if t.name.startswith("background ")]

    def sign_in(self):
        q = self.quorvan
        answer = {}
        threading.Thread(target=lambda: answer.update(
            reply=q.api_client.login(self.args.email, PASSWORD).json()), daemon=True).start()
        yield from self.until(lambda: "reply" in answer, "the sign-in")
        q.on_login_success(answer["reply"])
        yield from self.until(lambda: q.IS_LOGGED_IN and self.nothing_on_its_way(), "the signed-in state")

    def enter_table(self):
        q = self.quorvan
        q.on_enter_table(table_id=self.args.table, is_host=False)
        yield from self.until(lambda: q.table_ws is not None and q.GameScreen.game_app is not None
                              and q.GameScreen.game_app is getattr(self.app, "multi_player_screen", None)
                              and not self.app.sm.transition.is_active and self.nothing_on_its_way(),
                              "the online table")

    def leave_table(self):
        q = self.quorvan
        q.on_leave_table(None)
        yield from self.until(lambda: q.GameScreen.game_app is self.app.single_player_screen
                              and not self.app.sm.transition.is_active and self.nothing_on_its_way(),
                              "the single-player table again")

    # -- the cases

    def run_first(self):
        yield from self.table_shown()
        yield from self.for_seconds(2)
        self.close_popups()

    def run_plain(self):
        from kivy.app import App
        yield from self.until(lambda: App.get_running_app() is not None, "the plain window")
        yield from self.idle()

    def run_copy(self):
        from kivy.app import App
        yield from self.until(lambda: App.get_running_app() is not None, "the plain copy")
        yield from self.idle()
        self.result["pixels_unlike_the_game"] = pixels_unlike(self.args.scene)

    def run_single(self):
        yield from self.table_shown()
        yield from self.idle()

    def run_online(self):
        yield from self.table_shown()
        yield from self.sign_in()
        yield from self.enter_table()
        yield from self.idle()

    def run_friends(self):
        yield from self.table_shown()
        yield from self.sign_in()
        self.quorvan.initialize_friend_panel(None)
        yield from self.until(self.friends_panel_open, "the friends panel")
        yield from self.idle()

    def idle(self):
        from kivy.core.window import Window
        self.close_popups()  # a notice shown at the start closes itself later, inside the measured span
        draws = DrawCounter()
        draws.attach(Window)
        yield from self.for_seconds(SETTLE_SECONDS)
        swaps, unchanged, ticks, began = *draws.reading(), process_ticks(), time.monotonic()
        yield from self.for_seconds(self.args.seconds)
        wall = time.monotonic() - began
        swaps_after, unchanged_after = draws.reading()
        self.result.update(share=(process_ticks() - ticks) / wall, seconds=wall, frames_drawn=swaps_after - swaps,
                           drawn_unchanged=unchanged_after - unchanged, window=list(Window.size),
                           interval_0_events=[repr(event.get_callback()) for event in self.clock_events()
                                              if event.loop and event.timeout == 0])
        if self.args.scene and self.quorvan is not None:
            write_scene(self.args.scene)

    def clock_events(self):
        from kivy.clock import Clock
        return Clock.get_events()

    def run_pauses(self):
        q = self.quorvan
        yield from self.table_shown()
        self.close_popups()
        yield from self.sign_in()
        probe = PauseProbe()
        probe.start()
        work = UiWork()
        trace = None
        if self.args.frames:
            from kivy.core.window import Window
            trace = frame_trace.FrameTrace(Window)
        yield from self.for_seconds(1)
        flows = self.result.setdefault("flows", [])

        wanted = self.args.flows.split(",")

        def measured(flow, name, steps):
            start = time.perf_counter()
            yield from steps
            yield from self.for_seconds(0.3)  # what the flow posted for later has run
            end = time.perf_counter()
            if flow in wanted:
                flows.append((name, probe.longest(start, end), work.longest(start, end),
                              work.longest_collection(start, end), trace.between(start, end) if trace else []))

        def run(flow):  # one not asked for runs, unmeasured, where one asked for needs it
            return flow in wanted or any(flow in FLOWS_NEEDED.get(other, ()) for other in wanted)

        if run("new"):
            yield from measured("new", "New", self.new_game())
        if run("round"):
            yield from measured("round", "a whole round (Save during it)",
                                self.whole_round(flows if "round" in wanted else [], probe, work))
        if run("load"):
            yield from measured("load", "Load", self.load_game())
            q.start_new_game(None)  # the loaded round ends here, unmeasured
            yield from self.until(self.nothing_on_its_way, "the reset after the load")
        if run("table"):
            yield from measured("table", "entering an online table", self.enter_table())
            yield from measured("table", "leaving it", self.leave_table())
        if run("panels"):
            for name, opening in self.panels():
                yield from measured("panels", f"opening and closing {name}", self.open_and_close(opening))
        if run("gc"):
            yield from measured("gc", "a full garbage collection", self.collect_garbage())
        probe.running = False
        work.stop()
        if trace:
            trace.stop()

    def collect_garbage(self):
        gc.collect()
        yield

    def new_game(self):
        q = self.quorvan
        q._round_control.set_pace(self.args.pace)
        import random
        random.seed(self.args.seed)  # the same deal for every build
        q.start_new_game(None)
        yield from self.until(lambda: q._round_control.live_round_threads() and q.GameScreen.human_player is not None
                              and q.GameScreen.human_player.hand, "the new round's deal")

    def whole_round(self, flows, probe, work):
        q = self.quorvan
        saved = False
        deadline = time.monotonic() + 900
        # A deal in which nobody calls ends the round too (shutdown_flag stays set).
        while not ((q.is_game_over or q.shutdown_flag.is_set()) and not q._round_control.live_round_threads()):
            if time.monotonic() > deadline:
                raise TimeoutError("the round did not end in 900 s")
            screen = q.GameScreen
            if screen.human_player is not None and screen.is_called:
                q.is_auto_play = True
                self.bury_when_asked()
            if not saved and len(q.trick_history) >= 3 and screen.game_state:
                saved, start = True, time.perf_counter()
                q.save_game_state_local(None)
                yield from self.until(self.nothing_on_its_way, "the save")
                yield from self.for_seconds(0.3)
                end = time.perf_counter()
                flows.append(("Save", probe.longest(start, end), work.longest(start, end),
                              work.longest_collection(start, end), []))
            yield
        # The round's records popup takes every press until it closes itself, 5 s after it shows.
        yield from self.until(lambda: not self.popup_open(), "the records popup closing itself", seconds=30)

    def popup_open(self):
        from kivy.core.window import Window
        from kivy.uix.modalview import ModalView
        return any(isinstance(child, ModalView) for child in Window.children)

    def load_game(self):
        q = self.quorvan
        q.load_game(None)
        yield from self.until(lambda: q._round_control.live_round_threads() or not self.nothing_on_its_way(),
                              "the load's first step")
        yield from self.until(self.nothing_on_its_way, "the load's server calls")
        yield from self.until(lambda: q._round_control.live_round_threads(), "the loaded round", seconds=10)

    def panels(self):
        q = self.quorvan
        return [("the friends panel", lambda: q.initialize_friend_panel(None)),
                ("the dashboard", lambda: q.initialize_dashboard(None)),
                ("the settings", lambda: q.open_settings_popup(None)),
                ("the help", lambda: q.open_help_popup(None)),
                ("the trick history", lambda: q.show_trick_history(None))]

    def open_and_close(self, opening):
        opening()
        yield from self.for_seconds(1.5)
        yield from self.until(self.nothing_on_its_way, "the panel's calls")
        self.close_popups()
        if self.friends_panel_open():
            self.shown_friends_panel().close_panel()
        yield from self.for_seconds(0.5)

    def shown_friends_panel(self):
        root = self.quorvan.GameScreen.game_app.root
        return next((child for child in root.children if type(child).__name__ == "FriendsPanel"), None)

    def friends_panel_open(self):
        return self.shown_friends_panel() is not None


def write_scene(folder):
    """What the game's window shows, for its plain copy: the still layers' picture (a frame drawn
    with the live avatars left out), the avatars (their files, frame durations, rectangles and
    clips) and the window's own pixels."""
    from kivy.core.window import Window
    from kivy.graphics import Color, Rectangle
    from kivy.graphics.opengl import GL_RGB, GL_UNSIGNED_BYTE, glReadPixels
    from kivy.resources import resource_find
    root = next(widget for widget in Window.children if type(widget).__name__ == "AppBackground")
    layers = root._still_layers
    records = {id(record[3]): record for record in layers._held.values() if record[1] == "live"}
    live = [records[id(wrapper)] for wrapper in layers._live.children]  # in paint order
    pictures = []
    for widget, _kind, _home, _wrapper, scissor, translate in live:
        drawn = [i for i in widget.canvas.children if isinstance(i, (Color, Rectangle))]
        color, rect = next(i for i in drawn if isinstance(i, Color)), next(i for i in drawn if isinstance(i, Rectangle))
        pictures.append({"source": resource_find(widget._found_source or widget.source),
                         "anim_delay": widget.anim_delay, "rgba": list(color.rgba), "pos": list(rect.pos),
                         "size": list(rect.size), "tex_coords": list(rect.tex_coords),
                         "offset": list(translate.xy), "scissor": [*scissor.pos, *scissor.size]})
    width, height = Window.size
    os.makedirs(folder, exist_ok=True)
    for record in live:
        record[0].canvas.opacity = 0
    Window.dispatch("on_draw")
    with open(os.path.join(folder, "still.rgb"), "wb") as stream:
        stream.write(glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE))
    for record in live:
        record[0].canvas.opacity = 1
    Window.dispatch("on_draw")
    with open(os.path.join(folder, "window.rgb"), "wb") as stream:
        stream.write(glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE))
    with open(os.path.join(folder, "scene.json"), "w", encoding="utf-8") as stream:
        json.dump({"size": [width, height], "clearcolor": list(Window.clearcolor), "pictures": pictures}, stream)


def pixels_unlike(folder):
    """Pixels of this window unlike the game's, outside the avatars' clips (their frames differ)."""
    from kivy.core.window import Window
    from kivy.graphics.opengl import GL_RGB, GL_UNSIGNED_BYTE, glReadPixels
    width, height = Window.size
    mine = glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE)
    with open(os.path.join(folder, "window.rgb"), "rb") as stream:
        game = stream.read()
    with open(os.path.join(folder, "scene.json"), encoding="utf-8") as stream:
        clips = [picture["scissor"] for picture in json.load(stream)["pictures"]]

    def in_a_clip(x, y):
        return any(cx <= x < cx + cw and cy <= y < cy + ch for cx, cy, cw, ch in clips)
    return sum(1 for i in range(0, min(len(mine), len(game)), 3)
               if mine[i:i + 3] != game[i:i + 3] and not in_a_clip((i // 3) % width, (i // 3) // width))


def child(args):
    sys.path.insert(0, os.path.join(args.checkout, "tests"))
    from support.display import headless_environment, stop_display
    headless_environment("%dx%d" % WINDOW_SIZE)
    try:
        run_case(args)
    finally:
        stop_display()


def run_case(args):
    from kivy.config import Config
    Config.set("graphics", "width", str(WINDOW_SIZE[0]))
    Config.set("graphics", "height", str(WINDOW_SIZE[1]))
    sys.path.insert(0, args.checkout)
    from kivy.clock import Clock
    if args.task == "copy":
        driver = Driver(None, args)  # the clock holds its method weakly
        plain_table_copy.run(args.scene, driver.tick)
        return
    if args.task == "plain":
        from kivy.app import App
        from kivy.uix.label import Label

        class Plain(App):
            def build(self):
                return Label(text="Quorvan")
        driver = Driver(None, args)  # the clock holds its method weakly
        Clock.schedule_interval(driver.tick, DRIVER_STEP)
        Plain().run()
        return
    from QuorvCode import quorvan
    if not os.path.abspath(quorvan.__file__).startswith(os.path.abspath(args.checkout) + os.sep):
        raise SystemExit(f"quorvan came from {quorvan.__file__}, not from {args.checkout}")
    driver = Driver(quorvan, args)  # the clock holds its method weakly
    Clock.schedule_interval(driver.tick, DRIVER_STEP)
    quorvan.main()


# ---- the cases, side by side -----------------------------------------------------------------------

def run_child(checkout, task, args, home, server, extra=()):
    out = tempfile.mktemp(prefix="quorv-idle-bench-", suffix=".json")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               QUORVAN_WEB_BASE=server.url)
    env.pop("DISPLAY", None)  # each case on an Xvfb of its own
    command = [sys.executable, os.path.abspath(__file__), "--child", task, "--checkout", checkout, "--out", out,
               "--seconds", str(args.seconds), "--pace", str(args.pace), "--seed", str(args.seed),
               "--flows", args.flows, *(("--frames",) if args.frames else ()), *extra]
    return app_session_bench.child_result(command, env, out, f"the {task} run of {checkout}")


def seated_player(server):
    """A new account on the stand-in and a table of a new host it may join: (email, table id)."""
    from support.gameserver.world import Table
    me = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", PASSWORD, nickname="Mei")
    host = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", PASSWORD, nickname="Host")
    server.world.befriend(me, host)
    with server.world.lock:
        table = Table(f"t{server.world.next_id()}", host.user_id, seats={host.user_id: 0})
        server.world.tables[table.table_id] = table
    return me.email, table.table_id


def measure_run(builds, args, server, homes):
    """One run: each build's cases, each idle case of this build followed by its plain copy."""
    figures = {}
    for label, checkout in builds:
        home = homes.setdefault(label, tempfile.mkdtemp(prefix="quorv-idle-bench-home-"))
        if not os.path.exists(os.path.join(home, ".started")):
            run_child(checkout, "first", args, home, server)  # the first start's tour is not measured
            open(os.path.join(home, ".started"), "w").close()
        build = figures[label] = {"plain": run_child(checkout, "plain", args, home, server)}
        for case in IDLE_CASES * (args.only != "pauses") + ("pauses",) * (args.only != "idle"):
            email, table = seated_player(server)
            scene = tempfile.mkdtemp(prefix="quorv-idle-bench-scene-") if checkout == CHECKOUT and case != "pauses" else ""
            build[case] = run_child(checkout, case, args, home, server,
                                    ("--email", email, "--table", table, "--scene", scene))
            if scene:
                build[case + " copy"] = run_child(checkout, "copy", args, home, server, ("--scene", scene))
                shutil.rmtree(scene, ignore_errors=True)
    return figures


def spread(values, form):
    """min / median / max of the values, each in `form`."""
    values = sorted(values)
    return " / ".join(form.format(value) for value in (values[0], statistics.median(values), values[-1]))


def print_figures(builds, runs):
    first = runs[0][builds[0][0]]["plain"]
    if "single" in runs[0][builds[0][0]]:
        print_idle(builds, runs, first)
    if "pauses" in runs[0][builds[0][0]]:
        print_pauses(builds, runs)


def print_idle(builds, runs, first):
    print(f"idle over {first['seconds']:.0f} s at {first['window'][0]}x{first['window'][1]}, share of one core, "
          f"min / median / max of {len(runs)} run(s); ratio = the game over its plain copy in the same run "
          f"(target: median at most {IDLE_RATIO_TARGET:g}):")
    print(f"  {'':30}{'game':>24}{'plain copy':>24}{'ratio':>22}  frames drawn game, copy; with nothing changed")
    for case in IDLE_CASES:
        for label, _ in builds:
            games = [run[label][case] for run in runs]
            copies = [run[builds[-1][0]][case + " copy"] for run in runs]
            ratios = [game["share"] / copy["share"] for game, copy in zip(games, copies)]
            frames = "/".join(str(game["frames_drawn"]) for game in games)
            copy_frames = "/".join(str(copy["frames_drawn"]) for copy in copies)
            unchanged = "/".join(str(game["drawn_unchanged"]) for game in games)
            print(f"  {case + ', ' + label:30}{spread([100 * g['share'] for g in games], '{:.1f}'):>22} %"
                  f"{spread([100 * c['share'] for c in copies], '{:.1f}'):>22} %{spread(ratios, '{:.2f}'):>22}"
                  f"  {frames}; {copy_frames}; {unchanged}")
    for label, _ in builds:
        plains = [run[label]["plain"]["share"] * 100 for run in runs]
        print(f"  {'a Kivy window with one label':30}{spread(plains, '{:.1f}'):>22} %   (beside {label})")
    unlike = {case: max(run[builds[-1][0]][case + " copy"]["pixels_unlike_the_game"] for run in runs)
              for case in IDLE_CASES}
    print(f"  the copies' pixels unlike the game's outside the avatars (most of the runs): {unlike}")
    for label, _ in builds:
        events = {event for run in runs for case in IDLE_CASES for event in run[label][case]["interval_0_events"]}
        if events:
            print(f"  {label}: interval-0 clock events at idle: {sorted(events)}")


def print_pauses(builds, runs):
    print(f"UI thread per flow, ms, min / median / max of {len(runs)} run(s): the longest pause (a call posted "
          f"every {PROBE_SECONDS * 1000:.0f} ms; target at most {PAUSE_TARGET_MS:.0f}), the longest processor time "
          f"between two frames (target at most {UI_WORK_TARGET_MS:.0f}), the longest collector pass (processor time):")
    names = [flow[0] for flow in runs[0][builds[0][0]]["pauses"]["flows"]]
    print(f"  {'':40}{'':16}{'pause':>20}{'processor time':>20}{'collector pass':>20}")
    for name in names:
        for label, _ in builds:
            flows = [next((flow for flow in run[label]["pauses"]["flows"] if flow[0] == name), None) for run in runs]
            flows = [flow for flow in flows if flow is not None]
            cells = [spread([flow[column] for flow in flows], "{:.0f}") for column in (1, 2, 3)]
            print(f"  {name:40}{label:>16}" + "".join(f"{cell:>20}" for cell in cells))
    if any(flow[4] for run in runs for label, _ in builds for flow in run[label]["pauses"]["flows"]):
        print_frames(builds, runs, names)


def print_frames(builds, runs, names):
    print("frames of each flow, ms: wall and UI-thread processor time since the frame before, the UI thread's "
          "processor time in the draw, the swap's wall time, the renderer's processor time from the draw to the "
          "swap's end; canvas instructions drawn; the kept picture drawn anew (yes) or put back (-)")
    for name in names:
        for label, _ in builds:
            for number, run in enumerate(runs, 1):
                frames = next((flow[4] for flow in run[label]["pauses"]["flows"] if flow[0] == name), [])
                if not frames:
                    continue
                anew = sum(1 for frame in frames if frame["redrawn"])
                print(f"  {name}, {label}, run {number}: {len(frames)} frames, {anew} drawn anew, renderer "
                      f"{sum(frame['renderer_ms'] for frame in frames):.0f} ms in all")
                for frame in frames:
                    print(f"    {frame['wall_ms']:7.1f} {frame['ui_ms']:7.1f} {frame['draw_ms']:7.1f} "
                          f"{frame['swap_ms']:7.1f} {frame['renderer_ms']:7.1f} {frame['instructions']:6d} "
                          f"{'yes' if frame['redrawn'] else '-'}")


def flow_list(text):
    flows = text.split(",")
    unknown = [flow for flow in flows if flow not in FLOWS]
    if unknown or not text:
        raise argparse.ArgumentTypeError(f"no such flow: {', '.join(unknown) or '(none)'}; "
                                         f"the flows: {', '.join(FLOWS)}")
    return text


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--against", help="another checkout, built, to measure side by side")
    parser.add_argument("--seconds", type=float, default=20.0, help="the idle span measured in each case")
    parser.add_argument("--pace", type=float, default=0.2, help="the whole round's waits scaled by this factor")
    parser.add_argument("--seed", type=int, default=7, help="the seed of the round's deal")
    parser.add_argument("--runs", type=int, default=3, help="runs of every case, one after another")
    parser.add_argument("--only", choices=("idle", "pauses"), help="the idle cases or the pauses alone")
    parser.add_argument("--flows", default=",".join(FLOWS), type=flow_list,
                        help="the pauses' flows to measure, comma-separated, of: " + ", ".join(FLOWS)
                        + " (New and the round run unmeasured where a later flow needs them)")
    parser.add_argument("--frames", action="store_true",
                        help="with the pauses, list every frame of each flow measured (frame_trace.py)")
    parser.add_argument("--child", choices=("first", "plain", "copy", "pauses") + IDLE_CASES, help=argparse.SUPPRESS)
    parser.add_argument("--scene", default="", help=argparse.SUPPRESS)
    parser.add_argument("--checkout", default=CHECKOUT, help=argparse.SUPPRESS)
    parser.add_argument("--out", default="", help=argparse.SUPPRESS)
    parser.add_argument("--email", default="", help=argparse.SUPPRESS)
    parser.add_argument("--table", default="", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        args.task = args.child
        child(args)
        return

    sys.path.insert(0, os.path.join(CHECKOUT, "tests"))
    from support.gameserver import GameServer
    builds = [("this build", CHECKOUT)]
    if args.against:
        builds.insert(0, ("other build", os.path.abspath(args.against)))
    print("builds: " + ", ".join(f"{label} = {path}" for label, path in builds))
    print(f"load average at the start: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    server = GameServer()
    homes = {}
    try:
        runs = [measure_run(builds, args, server, homes) for _ in range(args.runs)]
    finally:
        server.close()
    print_figures(builds, runs)
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
