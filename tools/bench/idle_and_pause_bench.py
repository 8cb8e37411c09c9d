"""The game's cost while nothing moves, and the longest pauses of its UI thread, under Xvfb
(software GL), beside a plain Kivy window measured in the same run.

Run from the checkout after `make build` (every case starts its own Xvfb of 1280x720):
    .venv/bin/python tools/bench/idle_and_pause_bench.py [--seconds 20]
Side by side with another built checkout (before and after a change), in one run:
    .venv/bin/python tools/bench/idle_and_pause_bench.py --against /path/to/other/checkout

Idle: the processor time of the whole process (the UI thread and the software renderer's
threads) over --seconds with nothing moving, as a share of one core, after the screen has
settled; and the frames drawn (the window's buffer swaps) meanwhile, with those drawn in a
frame where no picture shown in the window (the avatars' own animations) changed its texture
counted apart: those are frames drawn with nothing changed on screen. A notice open at the start
(no sound device) is closed first: it would close itself during the span. Cases, each in a fresh process:
  plain     a Kivy App with one Label, 1280x720: the yardstick
  single    the single-player table (the tour done in an earlier start)
  online    the table of an online table at the stand-in server (tests/support/gameserver)
  friends   the single-player table with the friends panel open (signed in at the stand-in)
The ratio is the case's share over the plain window's, measured just before the build's cases.

Pauses: a thread posts a call to the UI thread every 50 ms; a call's pause is how long after its
posting it ran. The longest pause is reported for each flow, signed in at the stand-in: New,
a whole round on auto play (its waits scaled by --pace), Save during it, Load after it, entering
and leaving an online table, and opening and closing each panel.

Targets: every idle ratio at most 2, no frame drawn with nothing changed, and no pause over
100 ms, on a quiet 8-core machine. On a shared machine the figures wander: compare builds
side by side in one run, and say how loaded the machine was (the load average is printed).
"""
import argparse
import json
import os
import sys
import tempfile
import threading
import time
import uuid

import app_session_bench

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.normpath(os.path.join(HERE, "..", ".."))
IDLE_RATIO_TARGET = 2.0
PAUSE_TARGET_MS = 100.0
PROBE_SECONDS = 0.05
DRIVER_STEP = 0.1  # the bench's own steps: not at every frame, so that an idle frame stays idle
SETTLE_SECONDS = 8.0
WINDOW_SIZE = (1280, 720)  # every window, on an Xvfb screen of the same size
PASSWORD = "secret77"
IDLE_CASES = ("single", "online", "friends")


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
        yield from self.for_seconds(1)
        flows = self.result.setdefault("flows", [])

        def measured(name, steps):
            start = time.perf_counter()
            yield from steps
            yield from self.for_seconds(0.3)  # what the flow posted for later has run
            flows.append((name, probe.longest(start, time.perf_counter())))

        yield from measured("New", self.new_game())
        yield from measured("a whole round (Save during it)", self.whole_round(flows, probe))
        yield from measured("Load", self.load_game())
        q.start_new_game(None)  # the loaded round ends here, unmeasured
        yield from self.until(self.nothing_on_its_way, "the reset after the load")
        yield from measured("entering an online table", self.enter_table())
        yield from measured("leaving it", self.leave_table())
        for name, opening in self.panels():
            yield from measured(f"opening and closing {name}", self.open_and_close(opening))
        probe.running = False

    def new_game(self):
        q = self.quorvan
        q._round_control.set_pace(self.args.pace)
        import random
        random.seed(self.args.seed)  # the same deal for every build
        q.start_new_game(None)
        yield from self.until(lambda: q._round_control.live_round_threads() and q.GameScreen.human_player is not None
                              and q.GameScreen.human_player.hand, "the new round's deal")

    def whole_round(self, flows, probe):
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
                flows.append(("Save", probe.longest(start, time.perf_counter())))
            yield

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
               "--seconds", str(args.seconds), "--pace", str(args.pace), "--seed", str(args.seed), *extra]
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


def measure_build(checkout, args, server):
    home = tempfile.mkdtemp(prefix="quorv-idle-bench-home-")
    run_child(checkout, "first", args, home, server)  # the first start's tour is not measured
    figures = {"plain": run_child(checkout, "plain", args, home, server)}
    for case in IDLE_CASES + ("pauses",):
        email, table = seated_player(server)
        figures[case] = run_child(checkout, case, args, home, server, ("--email", email, "--table", table))
    return figures


def print_figures(builds, figures):
    first = figures[builds[0][0]]["plain"]
    print(f"idle over {first['seconds']:.0f} s at {first['window'][0]}x{first['window'][1]} (share of one core; "
          f"ratio to the plain window measured beside the build, target at most {IDLE_RATIO_TARGET:g}):")
    for label, _ in builds:
        plain = figures[label]["plain"]
        print(f"  {'plain Kivy window, beside ' + label:34}{plain['share']:7.1%}  frames drawn {plain['frames_drawn']}")
    for case in IDLE_CASES:
        for label, _ in builds:
            plain, result = figures[label]["plain"], figures[label][case]
            print(f"  {case + ', ' + label:34}{result['share']:7.1%}  ratio {result['share'] / plain['share']:5.1f}"
                  f"  frames drawn {result['frames_drawn']:4d}, with nothing changed {result['drawn_unchanged']:4d}"
                  f"  interval-0 clock events {len(result['interval_0_events'])}")
    print(f"longest UI-thread pause, ms (a call posted every {PROBE_SECONDS * 1000:.0f} ms; "
          f"target at most {PAUSE_TARGET_MS:.0f} ms):")
    names = [name for name, _ in figures[builds[0][0]]["pauses"]["flows"]]
    print(f"  {'':40}" + "".join(f"{label:>14}" for label, _ in builds))
    for name in names:
        cells = [dict(figures[label]["pauses"]["flows"]).get(name, float("nan")) for label, _ in builds]
        print(f"  {name:40}" + "".join(f"{ms:14.0f}" for ms in cells))
    for label, _ in builds:
        events = {event for case in IDLE_CASES for event in figures[label][case]["interval_0_events"]}
        if events:
            print(f"  {label}: interval-0 clock events at idle: {sorted(events)}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--against", help="another checkout, built, to measure side by side")
    parser.add_argument("--seconds", type=float, default=20.0, help="the idle span measured in each case")
    parser.add_argument("--pace", type=float, default=0.2, help="the whole round's waits scaled by this factor")
    parser.add_argument("--seed", type=int, default=7, help="the seed of the round's deal")
    parser.add_argument("--child", choices=("first", "plain", "pauses") + IDLE_CASES, help=argparse.SUPPRESS)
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
    try:
        figures = {label: measure_build(path, args, server) for label, path in builds}
    finally:
        server.close()
    print_figures(builds, figures)
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
