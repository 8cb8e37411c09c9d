"""Times the application as a player meets it, offline, under Xvfb: the start-up to the single-player
screen, the frames of the UI thread while rounds run on auto play, and what a session leaves alive.

Run from the checkout after `make build` (it starts its own Xvfb when there is no display):
    .venv/bin/python tools/bench/app_session_bench.py [--rounds 3] [--pace 0.2]
Side by side with another built checkout, in one run, each build in a fresh process per figure:
    .venv/bin/python tools/bench/app_session_bench.py --against /path/to/other/checkout

Start-up: from starting `python -m QuorvCode`'s work in a fresh interpreter (spawn time taken by this
process) to the first frame drawn with the single-player screen current and its transition over;
a first run (new home folder) and a later run (the same home again), with the milestones between.
Frames: the gap between consecutive frames, seen by a clock callback every frame, over whole rounds
on auto play (the round's waits scaled by --pace, so the table is redrawn faster than in play), with
what the UI thread was running during the worst gap (its Python stack, sampled every 2 ms).
Session: resident size after the first and after the last round, then every popup of the render
scenes opened and closed once; live popups and widgets counted with the garbage collector.
"""
import argparse
import collections
import gc
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.normpath(os.path.join(HERE, "..", ".."))
STARTUP_TARGET_S = 2.5
FRAME_TARGET_MS = 50.0
RSS_GROWTH_TARGET = 0.10
POPUP_SCENE_AREAS = ("accounts", "popups", "progression")  # scenes that open a popup over the table


# ---- in the measured interpreter ---------------------------------------------------------------

def resident_kib():
    with open("/proc/self/status", encoding="ascii") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def summary(stack):
    """The innermost four frames, and the outermost one below the event loop's dispatch: the
    clock callback, event handler or drawing step the frame time went to."""
    loop = ("clock.py:", "base.py:", "app.py:", "app_session_bench.py:", "_event.pyx", "<frozen")
    outer = next((name for name in reversed(stack[:-1]) if not name.startswith(loop)), "")
    inner = " < ".join(stack[:4])
    return inner if not outer or outer in stack[:4] else f"{inner} ... {outer}"


class StackSampler(threading.Thread):
    """Samples the UI thread's Python stack every 2 ms, so a long frame can be explained."""

    def __init__(self, thread_id):
        super().__init__(daemon=True)
        self.thread_id = thread_id
        self.samples = collections.deque(maxlen=200000)
        self.running = True

    def run(self):
        while self.running:
            frame = sys._current_frames().get(self.thread_id)
            stack = []
            while frame is not None:
                code = frame.f_code
                stack.append(f"{os.path.basename(code.co_filename)}:{code.co_name}")
                frame = frame.f_back
            self.samples.append((time.perf_counter(), summary(stack)))
            time.sleep(0.002)

    def busy(self, start, end, shown=8):
        """The stacks seen most between two moments, less the idle waits of the event loop."""
        idle = ("_sleep", "usleep", "idle", "sleep")
        seen = collections.Counter(stack for moment, stack in list(self.samples)
                                   if start <= moment <= end and not stack.split(" < ")[0].endswith(idle))
        return [(stack, count * 2) for stack, count in seen.most_common(shown)]  # ms, at one sample each 2 ms

    def during(self, start, end):
        seen = collections.Counter(stack for moment, stack in list(self.samples) if start <= moment <= end)
        return seen.most_common(3)


def callback_name(callback):
    """A readable name for a clock callback: the innermost named work of a posted partial."""
    import functools
    if isinstance(callback, functools.partial):
        carriers = ("run_posted", "run_round_update", "method_call", "set_widget_value", "")
        name = getattr(callback.func, "__name__", "")
        if name == "method_call" and len(callback.args) >= 2:
            return str(callback.args[1])
        if name in ("call_game_screen", "call_quorvan") and callback.args:
            return str(callback.args[0])
        if name == "set_widget_value" and len(callback.args) >= 2:
            return f"set {callback.args[1]}"
        inner = [callback_name(arg) for arg in callback.args if callable(arg)]
        return inner[-1] if inner and name in carriers else (name or "partial")
    return getattr(callback, "__qualname__", None) or getattr(callback, "__name__", None) or type(callback).__name__


class FramePhases:
    """Times each pass of Kivy's event loop by its parts: the clock's sleep, the clock callbacks
    (the non-method ones, which is how the application posts its work, timed one by one), input,
    Builder.sync, the draw-time callbacks, the canvas drawing (on_draw) and the buffer swap (on_flip)."""

    def __init__(self, skip):
        self.skip = skip  # the benchmark's own per-frame callback, not counted as the application's
        self.passes = collections.deque(maxlen=200000)  # (start, end, steps, timed callbacks)
        self.collections = collections.deque(maxlen=200000)  # (generation, start, end, UI thread's)
        self.current = None
        self.collecting = None

    def install(self):
        from kivy.base import EventLoopBase
        from kivy.clock import Clock
        from kivy.lang import Builder
        phases = self

        def timed_idle(loop):
            steps, calls = [], []
            phases.current = calls

            def step(name, work):
                begun = time.perf_counter()
                value = work()
                steps.append((name, begun, time.perf_counter()))
                return value

            Clock.pre_idle()
            ts = Clock.time()
            current = step("clock sleep", Clock.idle)
            step("clock callbacks", lambda: Clock.post_idle(ts, current))
            if not loop.quit:
                step("input", loop.dispatch_input)
            if not loop.quit:
                step("builder sync", Builder.sync)
            if not loop.quit:
                step("draw-time callbacks", Clock.tick_draw)
            if not loop.quit:
                step("builder sync", Builder.sync)
            if not loop.quit:
                window = loop.window
                if window and window.canvas.needs_redraw:
                    step("canvas draw", lambda: window.dispatch("on_draw"))
                    step("buffer swap", lambda: window.dispatch("on_flip"))
            phases.current = None
            phases.passes.append((steps[0][1], time.perf_counter(), steps, calls))
            if len(loop.event_listeners) == 0:
                loop.exit()
                return False
            return loop.quit

        EventLoopBase.idle = timed_idle
        ui_thread = threading.get_ident()

        def collection(stage, info):
            if stage == "start":
                self.collecting = time.perf_counter()
            elif self.collecting is not None:
                self.collections.append((info["generation"], self.collecting, time.perf_counter(),
                                         threading.get_ident() == ui_thread))
                self.collecting = None
        gc.callbacks.append(collection)
        for scheduler in ("schedule_once", "schedule_interval"):
            original = getattr(Clock, scheduler)
            setattr(Clock, scheduler, self.timing(original))

    def timing(self, schedule):
        import inspect
        phases = self

        def schedule_timed(callback, *args, **kwargs):
            if inspect.ismethod(callback) and callback.__self__ is not phases.skip:
                return schedule(callback, *args, **kwargs)  # Kivy holds methods weakly: leave them so
            name = "bench" if getattr(callback, "__self__", None) is phases.skip else callback_name(callback)

            def run(*call_args):
                begun, cpu = time.perf_counter(), time.thread_time()
                try:
                    return callback(*call_args)
                finally:
                    if phases.current is not None:
                        phases.current.append((name, begun, time.perf_counter(), time.thread_time() - cpu))
            return schedule(run, *args, **kwargs)
        return schedule_timed

    def between(self, start, end):
        """What ran inside one frame gap, in ms: the parts of the loop (the application's posted
        callbacks split out of the clock's), and the slowest callbacks."""
        def overlap(begun, ended):
            return max(0.0, min(end, ended) - max(start, begun)) * 1000

        parts, calls = collections.Counter(), collections.Counter()
        for begun, ended, steps, timed in list(self.passes):
            if ended < start or begun > end:
                continue
            for name, step_begun, step_ended in steps:
                parts[name] += overlap(step_begun, step_ended)
            for name, call_begun, call_ended, cpu in timed:
                ms = overlap(call_begun, call_ended)
                if ms > 0:
                    parts["posted callbacks on the CPU"] += cpu * 1000 * ms / max(1e-9, (call_ended - call_begun) * 1000)
                if name == "bench":
                    parts["clock callbacks"] -= ms
                    parts["posted callbacks on the CPU"] -= cpu * 1000 if ms > 0 else 0
                    continue
                calls[name] += ms
                parts["clock callbacks"] -= ms
                parts["posted callbacks"] += ms
        for generation, begun, ended, on_ui in list(self.collections):
            if ended >= start and begun <= end:
                where = "" if on_ui else " on another thread"
                parts[f"(of which garbage collection, generation {generation}{where})"] += overlap(begun, ended)
        return ({name: round(ms, 1) for name, ms in parts.most_common() if ms >= 0.05},
                [(name, round(ms, 1)) for name, ms in calls.most_common(4) if ms >= 0.05])


class Driver:
    """Runs on the UI thread, one call per frame: waits for the table, then plays rounds."""

    def __init__(self, quorvan, args, spawned, marks):
        from kivy.app import App
        self.quorvan, self.args, self.app_class = quorvan, args, App
        self.marks, self.spawned = marks, spawned
        self.result = {"marks": marks}
        self.phase = "startup"
        self.last_phase, self.phase_start = None, time.perf_counter()
        self.frame_mark = None  # where the next frame gap starts, when not at this frame
        self.presses_ms = []
        self.rounds_done = 0
        self.gaps = []  # (gap ms, frame start, frame end)
        self.last_frame = None
        self.shown_frames = 0
        self.popup_steps = None
        self.start = time.perf_counter()
        self.sampler = StackSampler(threading.get_ident())
        self.sampler.start()

    def tick(self, _dt):
        now = time.perf_counter()
        if self.phase != self.last_phase:
            self.last_phase, self.phase_start = self.phase, now
            print(f"bench: {self.phase} from {time.time() - self.spawned:.1f} s", file=sys.__stderr__, flush=True)
        try:
            if now - self.phase_start > self.args.phase_limit:
                raise TimeoutError(f"the {self.phase} phase took over {self.args.phase_limit} s: "
                                   f"{self.sampler.during(now - 0.5, now)}; {self.round_state()}")
            getattr(self, "on_" + self.phase)(now)
        except Exception as error:  # a failed run must say why, not hang
            import traceback
            self.result["error"] = repr(error) + traceback.format_exc()
            self.finish()
        self.last_frame = now if self.frame_mark is None else self.frame_mark
        self.frame_mark = None

    def mark(self, name):
        self.marks.append((name, time.time() - self.spawned))

    def on_done(self, _now):
        pass

    def on_startup(self, _now):
        app = self.app_class.get_running_app()
        if app is None or not hasattr(app, "sm"):
            return
        if "first frame" not in dict(self.marks):
            self.mark("first frame")
        if app.sm.current != "single_player":
            return
        if "switch to the table" not in dict(self.marks):
            self.mark("switch to the table")
        if app.sm.transition.is_active:
            return
        self.shown_frames += 1
        if self.shown_frames == 2:  # the frame with the table current has been drawn
            self.mark("single-player screen shown")
            self.result["startup_busy"] = self.sampler.busy(self.start, time.perf_counter())
            if self.args.task == "startup":
                self.finish()
                return
            self.close_popups()
            self.result["rss_kib_at_table"] = resident_kib()
            self.start_round()

    def start_round(self):
        self.quorvan._round_control.set_pace(self.args.pace)
        self.phase = "round"
        self.phase_start = time.perf_counter()
        self.last_frame = None
        import random
        random.seed(self.args.seed + self.rounds_done)  # the same deals for every build
        pressed = time.perf_counter()
        self.quorvan.start_new_game(None)  # the New button's handler: its pauses are the UI thread's by design
        self.frame_mark = time.perf_counter()
        self.presses_ms.append((self.frame_mark - pressed) * 1000)

    def on_round(self, now):
        q = self.quorvan
        if self.last_frame is not None:
            self.gaps.append(((now - self.last_frame) * 1000, self.last_frame, now))
        screen = q.GameScreen
        if screen.human_player is not None and screen.is_called:
            q.is_auto_play = True  # once the table's reset for the round has switched it off
            self.bury_when_asked()
        if q.is_game_over and not q._round_control.live_round_threads():
            self.rounds_done += 1
            gc.collect()
            self.result.setdefault("rss_kib_after_round", []).append(resident_kib())
            self.result.setdefault("widgets_after_round", []).append(widget_census())
            self.close_popups()
            if self.rounds_done < self.args.rounds:
                self.start_round()
            else:
                self.phase = "popups"
                self.result["frames"] = self.frame_summary()

    def round_state(self):
        q, screen = self.quorvan, self.quorvan.GameScreen
        human = screen.human_player
        root = getattr(screen.game_app, "root", None)
        return (f"is_called {screen.is_called}, host {screen.host_player}, game over {q.is_game_over}, "
                f"auto play {q.is_auto_play}, hand {len(human.hand) if human else None}, "
                f"message {getattr(getattr(root, 'message_label', None), 'text', None)!r}")

    def bury_when_asked(self):
        """The person, as host, buries the last eight cards of the hand through the Assign check."""
        screen = self.quorvan.GameScreen
        human = screen.human_player
        if not human.ready_to_assign_bottom.is_set() and screen.host_player == 0 \
                and len(human.hand) == 33 and not human.selected_cards:
            from kivy.uix.widget import Widget
            for card in human.hand[-8:]:
                button = Widget()
                button.card = card
                human.selected_cards.append(button)
            screen.confirm_assign(screen.game_app.root)

    def on_popups(self, _now):
        if self.popup_steps is None:
            self.popup_steps = self.open_and_close_popups()
        next(self.popup_steps, None)

    def open_and_close_popups(self):
        """One step per frame: each popup scene opened, shown for some frames, closed."""
        sys.path.insert(0, os.path.join(self.args.checkout, "tools"))
        import importlib
        import weakref
        from kivy.uix.modalview import ModalView
        before = widget_census()
        opened, failed = [], []
        for area in POPUP_SCENE_AREAS:
            try:
                scenes = importlib.import_module(f"screen_scenes.{area}").SCENES
            except ImportError:
                continue
            for scene in scenes:
                known = {id(view) for view in gc.get_objects() if is_a(view, ModalView)}
                human = self.quorvan.GameScreen.human_player  # a scene may stand in its own
                try:
                    scene.show(self.quorvan)
                except Exception as error:
                    failed.append((scene.name, repr(error)))
                for _ in range(10):
                    yield
                self.quorvan.GameScreen.human_player = human
                views = [view for view in gc.get_objects() if is_a(view, ModalView) and id(view) not in known]
                opened.append((scene.name, [weakref.ref(view) for view in views]))
                del views
                self.close_popups()
                yield
        for _ in range(180):
            yield  # closing animations and the debounced bindings' intervals end
        for _ in range(3):
            gc.collect()
        self.result["popups"] = {
            "opened": [(name, len(refs)) for name, refs in opened], "failed": failed,
            "alive_after_closing": [(name, holders(ref())) for name, refs in opened for ref in refs
                                    if ref() is not None],
            "widgets_before": before, "widgets_after": widget_census()}
        self.finish()
        yield

    def close_popups(self):
        from kivy.core.window import Window
        from kivy.uix.modalview import ModalView
        for child in list(Window.children):
            if isinstance(child, ModalView):
                child.dismiss(animation=False)

    def frame_summary(self):
        gaps = sorted(gap for gap, _, _ in self.gaps)
        worst = max(self.gaps)
        slow = [gap for gap in self.gaps if gap[0] > FRAME_TARGET_MS]
        return {"frames": len(gaps), "median_ms": statistics.median(gaps),
                "p99_ms": gaps[min(len(gaps) - 1, int(len(gaps) * 0.99))], "worst_ms": worst[0],
                "over_target": len(slow), "new_presses_ms": self.presses_ms, "worst_doing": self.sampler.during(worst[1], worst[2]),
                "slow_doing": [self.sampler.during(start, end)[:1] for _, start, end in sorted(slow)[-5:]],
                "worst_parts": self.phases.between(worst[1], worst[2]),
                "slow_parts": [(round(gap, 1),) + self.phases.between(start, end) for gap, start, end in sorted(slow)[-8:]],
                "slow_totals": self.totals(slow), "all_totals": self.totals(self.gaps)}

    def totals(self, gaps):
        """The parts summed over these frame gaps, in ms, and the callbacks that took most of them."""
        parts, calls = collections.Counter(), collections.Counter()
        for _, start, end in gaps:
            frame_parts, frame_calls = self.phases.between(start, end)
            parts.update(frame_parts)
            calls.update(dict(frame_calls))
        return ({name: round(ms) for name, ms in parts.most_common()},
                [(name, round(ms)) for name, ms in calls.most_common(8)])

    def finish(self):
        self.sampler.running = False
        self.phase = "done"
        self.quorvan._round_control.stop_rounds()
        with open(self.args.out, "w", encoding="utf-8") as stream:
            json.dump(self.result, stream)
        app = self.app_class.get_running_app()
        if app is not None:
            try:
                app.stop()
            except Exception as error:  # the figures are written; say why the stop failed and leave
                print(f"bench: the application's stop failed: {error!r}", file=sys.__stderr__, flush=True)
                os._exit(0)


def holders(obj):
    """What refers to a popup that outlived its closing, one level up."""
    import types
    found = []
    for holder in gc.get_referrers(obj):
        if isinstance(holder, types.FrameType) or holder is globals():
            continue
        if isinstance(holder, dict):
            owners = [type(owner).__name__ for owner in gc.get_referrers(holder)
                      if not isinstance(owner, (types.FrameType, list))][:3]
            keys = [key for key, value in holder.items() if value is obj][:3]
            found.append(f"dict{keys} of {owners}")
        else:
            found.append(type(holder).__name__)
    return found[:6]


def is_a(obj, cls):
    """isinstance without touching the object: a dead weak proxy would raise."""
    return issubclass(type(obj), cls)


def widget_census():
    from kivy.uix.widget import Widget
    counts = collections.Counter(type(obj).__name__ for obj in gc.get_objects() if is_a(obj, Widget))
    return dict(counts)


def child(args):
    spawned = float(os.environ["QUORV_BENCH_SPAWNED"])
    marks = [("interpreter ready", time.time() - spawned)]
    sys.path.insert(0, os.path.join(args.checkout, "tests"))
    from support.display import headless_environment
    headless_environment()
    sys.path.insert(0, args.checkout)
    from QuorvCode import quorvan  # what `python -m QuorvCode` imports first
    if not os.path.abspath(quorvan.__file__).startswith(os.path.abspath(args.checkout) + os.sep):
        raise SystemExit(f"quorvan came from {quorvan.__file__}, not from {args.checkout}")
    marks.append(("module imported", time.time() - spawned))
    from kivy.clock import Clock
    driver = Driver(quorvan, args, spawned, marks)
    driver.phases = FramePhases(driver)
    driver.phases.install()
    Clock.schedule_interval(driver.tick, 0)
    quorvan.main()


# ---- side by side ------------------------------------------------------------------------------

def run_child(checkout, task, args, home):
    out = tempfile.mktemp(prefix="quorv-app-bench-", suffix=".json")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    env.pop("QUORVAN_WEB_BASE", None)
    command = [sys.executable, os.path.abspath(__file__), "--child", task, "--checkout", checkout, "--out", out,
               "--rounds", str(args.rounds), "--pace", str(args.pace), "--phase-limit", str(args.phase_limit),
               "--seed", str(args.seed)]
    env["QUORV_BENCH_SPAWNED"] = repr(time.time())
    return child_result(command, env, out, f"the {task} run of {checkout}")


def child_result(command, env, out, run_name, exit_zero=False):
    """Runs a measured child process and returns the figures it wrote to `out` (JSON); with
    `exit_zero`, a run that wrote them and then did not exit with status 0 fails too."""
    done = subprocess.run(command, env=env, capture_output=True, text=True, timeout=1800)
    if not os.path.exists(out):
        raise SystemExit(f"{run_name} failed:\n{done.stderr[-3000:]}")
    with open(out, encoding="utf-8") as stream:
        result = json.load(stream)
    os.unlink(out)
    if "error" in result:
        raise SystemExit(f"{run_name} failed: {result['error']}")
    if exit_zero and done.returncode != 0:
        raise SystemExit(f"{run_name} ended with exit status {done.returncode}:\n{done.stderr[-3000:]}")
    return result


def startup_figures(checkout, args):
    home = tempfile.mkdtemp(prefix="quorv-app-bench-home-")
    first = run_child(checkout, "startup", args, home)
    later = [run_child(checkout, "startup", args, home) for _ in range(args.repeats)]
    return {"first run": first, "later run": min(later, key=lambda r: r["marks"][-1][1])}


def print_startup(builds, figures):
    for run in ("first run", "later run"):
        print(f"start-up, {run} (s from spawn; target {STARTUP_TARGET_S} s to the table):")
        names = [name for name, _ in figures[builds[0][0]][run]["marks"]]
        for name in names:
            cells = [f"{dict(figures[label][run]['marks']).get(name, float('nan')):14.3f}" for label, _ in builds]
            print(f"  {name:28}" + "  ".join(cells))
        for label, _ in builds:
            print(f"  {label}: the UI thread's busiest stacks after the import (ms):")
            for stack, ms in figures[label][run]["startup_busy"]:
                print(f"    {ms:5d}  {stack}")


def print_session(builds, sessions):
    print(f"frames over {sessions[builds[0][0]]['rounds']} round(s) on auto play:")
    rows = [("frames", "frames", "{:.0f}"), ("median ms", "median_ms", "{:.1f}"), ("p99 ms", "p99_ms", "{:.1f}"),
            ("worst ms", "worst_ms", "{:.1f}"), (f"frames over {FRAME_TARGET_MS:.0f} ms", "over_target", "{:.0f}")]
    for name, key, form in rows:
        print(f"  {name:28}" + "  ".join(f"{form.format(sessions[label]['frames'][key]):>14}" for label, _ in builds))
    for label, _ in builds:
        presses = ", ".join(f"{ms:.0f}" for ms in sessions[label]["frames"]["new_presses_ms"])
        print(f"  {label}: the New presses held the UI thread {presses} ms (its 0.3 s and 1.0 s pauses, as specified;"
              " not counted above)")
    for label, _ in builds:
        print(f"  {label}, the worst frame was running: {sessions[label]['frames']['worst_doing']}")
        for doing in sessions[label]["frames"]["slow_doing"]:
            print(f"  {label}, a slow frame: {doing}")
    for label, _ in builds:
        frames = sessions[label]["frames"]
        print(f"  {label}, the worst frame by part (ms): {frames['worst_parts']}")
        for gap, parts, calls in frames["slow_parts"]:
            print(f"  {label}, a slow frame of {gap} ms by part: {parts}; slowest callbacks {calls}")
        for name in ("slow_totals", "all_totals"):
            parts, calls = frames[name]
            which = "the frames over the target" if name == "slow_totals" else "all frames"
            print(f"  {label}, {which} summed by part (ms): {parts}; callbacks {calls}")
    print("resident size:")
    for label, _ in builds:
        rss = sessions[label]["rss_kib_after_round"]
        growth = (rss[-1] - rss[0]) / rss[0]
        print(f"  {label}: at the table {sessions[label]['rss_kib_at_table'] / 1024:.1f} MiB, after each round "
              + ", ".join(f"{kib / 1024:.1f}" for kib in rss)
              + f" MiB; last against first {growth:+.1%} (target within {RSS_GROWTH_TARGET:.0%})")
    for label, _ in builds:
        popups = sessions[label]["popups"]
        widgets = sessions[label]["widgets_after_round"]
        grew = {name: (widgets[0].get(name, 0), count) for name, count in widgets[-1].items()
                if count > widgets[0].get(name, 0)}
        left = {name: (popups["widgets_before"].get(name, 0), count) for name, count in popups["widgets_after"].items()
                if count > popups["widgets_before"].get(name, 0)}
        print(f"  {label}: popups opened {popups['opened']}")
        print(f"  {label}: popups alive after closing: {popups['alive_after_closing'] or 'none'}")
        for name, error in popups["failed"]:
            print(f"  {label}: the scene {name} failed to open: {error}")
        print(f"  {label}: widget classes that grew from the first round to the last: {grew or 'none'}")
        print(f"  {label}: widget classes that grew over the popups: {left or 'none'}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--against", help="another checkout, built, to measure side by side")
    parser.add_argument("--rounds", type=int, default=3, help="rounds on auto play in the session")
    parser.add_argument("--pace", type=float, default=0.2, help="the rounds' waits scaled by this factor")
    parser.add_argument("--repeats", type=int, default=3, help="later start-ups per build (the fastest counts)")
    parser.add_argument("--seed", type=int, default=7, help="the first round's seed")
    parser.add_argument("--phase-limit", type=float, default=300, help="seconds a run may stay in one phase")
    parser.add_argument("--only", choices=["startup", "session"], help="one figure only")
    parser.add_argument("--child", choices=["startup", "session"], help=argparse.SUPPRESS)
    parser.add_argument("--checkout", default=CHECKOUT, help=argparse.SUPPRESS)
    parser.add_argument("--out", default="", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        args.task = args.child
        child(args)
        return

    sys.path.insert(0, os.path.join(CHECKOUT, "tests"))
    from support.display import headless_environment, stop_display
    headless_environment()
    builds = [("this build", CHECKOUT)]
    if args.against:
        builds.insert(0, ("other build", os.path.abspath(args.against)))
    print("builds: " + ", ".join(f"{label} = {path}" for label, path in builds))
    try:
        if args.only in (None, "startup"):
            print_startup(builds, {label: startup_figures(path, args) for label, path in builds})
        if args.only in (None, "session"):
            sessions = {}
            for label, path in builds:
                home = tempfile.mkdtemp(prefix="quorv-app-bench-home-")
                run_child(path, "startup", args, home)  # the first run's tour is not part of the session
                sessions[label] = dict(run_child(path, "session", args, home), rounds=args.rounds)
            print_session(builds, sessions)
    finally:
        stop_display()


if __name__ == "__main__":
    main()
