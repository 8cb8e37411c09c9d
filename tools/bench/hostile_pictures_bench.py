"""What hostile pictures cost the game, run for real under Xvfb with the stand-in server
(tests/support/gameserver) as the site: the growth of its peak resident size over the size just
before, and the longest pause of its UI thread, for each file on each way a picture comes in.

Run from the checkout after `make build`:
    .venv/bin/python tools/bench/hostile_pictures_bench.py [--starts 20] [--cases seats,dashboard,upload]

Files: an SVG of 12000x12000 inside a JPEG, WebP, PNG and GIF opening (each header says 257x257);
a BMP and a TGA header over a PNG of 16000x16000; ZIP archives whose member claims 1000 bytes and
unpacks to 600 MB by DEFLATE, bzip2 and LZMA (3.9 MB stored, so that it is downloaded at all);
the PNG of 16000x16000 (1 bit a pixel, a few hundred kilobytes); and, for comparison, one of
the game's own animated avatars.
Ways in, in one signed-in game: seats (three seats of the table switch to the file's address on
the site), dashboard (the account's avatar on the server is the address; the dashboard opens and
shows it; the pause is counted from its avatar's creation, after the dashboard's own build)
and upload (the dashboard's avatar processing of the file picked from the disk).
Starts: --starts N starts of the game for each of three failing addresses named by seats 1 to 3
in the settings (answered 404, a cut PNG, a lying archive); each must open the table, show the
default picture on every seat, and end with exit status 0.

Targets: peak growth at most 100 MB and no pause over 100 ms for every file and way; no failed
start. The peak is the process's own (VmHWM, reset before each file through clear_refs).
"""
import argparse
import json
import os
import sys
import tempfile
import time
import uuid

import app_session_bench
import idle_and_pause_bench as pauses

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKOUT = os.path.normpath(os.path.join(HERE, "..", ".."))
GROWTH_TARGET_MB = 100
PAUSE_TARGET_MS = 100
WAYS = ("seats", "dashboard", "upload")
BOMB = 600 << 20


# ---- the files, made in the bench's own process ---------------------------------------------------

def hostile_files():
    """(name, suffix of the picked file, bytes) of each file."""
    from support import pictures
    big = pictures.png(16000, 16000)
    files = [(f"svg in a {opening}", {"jpeg": ".jpg", "webp": ".webp", "png": ".png", "gif": ".gif"}[opening],
              pictures.svg_inside(opening)) for opening in ("jpeg", "webp", "png", "gif")]
    files += [("bmp over a png", ".bmp", pictures.bmp_over(big)), ("tga over a png", ".png", pictures.tga_over(big))]
    files += [(f"lying {method} member", ".zip", pictures.lying_archive(method, BOMB))
              for method in ("deflate", "bzip2", "lzma")]
    files += [("lying stored member", ".zip", pictures.lying_archive("stored", 3900 << 10)),
              ("png of 16000x16000", ".png", big)]
    with open(os.path.join(CHECKOUT, "QuorvCode", "avatars", "avatar_12.zip"), "rb") as built_in:
        files.append(("control: an avatar", ".zip", built_in.read()))  # what a real one costs, beside them
    return files


# ---- in the measured game -------------------------------------------------------------------------

def resident_mb(field):
    with open("/proc/self/status", encoding="ascii") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1]) / 1024
    return 0.0


def reset_peak():
    with open("/proc/self/clear_refs", "w", encoding="ascii") as refs:
        refs.write("5")


def settled(image):
    """The image shows its picture or its fallback, nothing on its way to it."""
    core = image._coreimage
    if image._awaited_download is not None or core is None or not core.loaded or image.texture is None:
        return False
    return image.source == image.fallback_source or (
        image.texture is core.image.texture and not hasattr(core.image, "_load_error"))


class Driver(pauses.Driver):
    def until(self, condition, what, seconds=120.0):
        try:
            yield from super().until(condition, what, seconds)
        except TimeoutError as error:
            import threading
            raise TimeoutError(f"{error}; threads then: {sorted(t.name for t in threading.enumerate())}") from None

    def seats(self):
        root = self.quorvan.GameScreen.game_app.root
        return [getattr(root, f"player{seat}_img") for seat in (1, 2, 3)]

    def robust_images(self, widget):
        found = [widget] if type(widget).__name__ == "RobustImage" else []
        for child in getattr(widget, "children", []):
            found += self.robust_images(child)
        return found

    def run_costs(self):
        with open(self.args.cases_file, encoding="utf-8") as stream:
            cases = json.load(stream)
        yield from self.table_shown()
        self.close_popups()
        yield from self.sign_in()
        yield from self.for_seconds(3)
        probe = pauses.PauseProbe()
        probe.start()
        import threading
        sampler = app_session_bench.StackSampler(threading.main_thread().ident)
        sampler.start()
        yield from self.for_seconds(1)
        figures = self.result.setdefault("figures", [])
        for way in self.args.ways.split(","):  # the uploads last: one taken changes the account's avatar
            for case in cases:
                before = resident_mb("VmRSS")
                reset_peak()
                self.picture_start = time.perf_counter()
                detail = yield from getattr(self, "through_" + way)(case)
                yield from self.for_seconds(0.5)
                longest = probe.longest(self.picture_start, time.perf_counter())
                if longest > PAUSE_TARGET_MS:
                    posted, pause = max((p for p in list(probe.pauses) if p[0] >= self.picture_start),
                                        key=lambda p: p[1])
                    busy = sampler.busy(posted, posted + pause, shown=1)
                    detail += f"; the UI thread ran then: {busy[0][0] if busy else 'nothing of its own (load)'}"
                figures.append((case["name"], way, resident_mb("VmHWM") - before, longest, detail))
        probe.running = False
        sampler.running = False

    def through_seats(self, case):
        images = self.seats()
        defaults = [image.source for image in images]
        for image in images:
            image.source = case["url"]
        yield from self.until(lambda: all(settled(image) for image in images), "the seats' pictures")
        shown = ["fallback" if image.source != case["url"] else "x".join(map(str, image.texture.size))
                 for image in images]
        for image, default in zip(images, defaults):
            image.source = default
        yield from self.until(lambda: all(settled(image) for image in images), "the seats' own pictures")
        return ", ".join(sorted(set(shown)))

    def dashboard_avatar(self):
        """The avatar of the dashboard open over the table, or None."""
        from kivy.core.window import Window
        shown = [image for child in Window.children if child is not self.app.root
                 for image in self.robust_images(child)]
        return shown[0] if shown else None

    def through_dashboard(self, case):
        import threading
        q = self.quorvan
        named = {}  # the account's avatar on the server, which the dashboard's opening takes
        threading.Thread(target=lambda: named.update(answer=q.api_client.update_profile_settings(avatar=case["url"])),
                         daemon=True).start()
        yield from self.until(lambda: "answer" in named, "the account's avatar")
        q.initialize_dashboard(None)
        yield from self.until(lambda: self.dashboard_avatar() is not None, "the dashboard")
        self.picture_start = time.perf_counter()  # the dashboard's own building is not the picture's
        image = self.dashboard_avatar()
        yield from self.until(lambda: settled(image), "the dashboard's avatar")
        shown = "fallback" if image.source == image.fallback_source else "x".join(map(str, image.texture.size))
        self.close_popups()
        yield from self.until(self.nothing_on_its_way, "the dashboard's calls")
        return shown

    def through_upload(self, case):
        q = self.quorvan
        label = q.GameScreen.game_app.root.message_label
        label.text = ""
        q.process_avatar_now(case["path"])
        yield
        yield from self.until(self.nothing_on_its_way, "the upload's outcome")
        yield from self.for_seconds(0.2)  # the outcome's line, posted to the UI thread
        return label.text or "uploaded"

    def run_start(self):
        yield from self.table_shown()
        q = self.quorvan
        images = self.seats()
        yield from self.until(lambda: all(settled(image) for image in images), "the seats' pictures")
        yield from self.for_seconds(2)
        self.result["seats"] = [image.source for image in images]
        self.result["defaults"] = list(q.avatar_files_default[1:4])


def child(args):
    sys.path.insert(0, os.path.join(args.checkout, "tests"))
    from support.display import headless_environment, stop_display
    headless_environment("%dx%d" % pauses.WINDOW_SIZE)
    try:
        from kivy.config import Config
        Config.set("graphics", "width", str(pauses.WINDOW_SIZE[0]))
        Config.set("graphics", "height", str(pauses.WINDOW_SIZE[1]))
        sys.path.insert(0, args.checkout)
        from kivy.clock import Clock
        from QuorvCode import quorvan
        driver = Driver(quorvan, args)  # the clock holds its method weakly
        Clock.schedule_interval(driver.tick, pauses.DRIVER_STEP)
        quorvan.main()
    finally:
        stop_display()


# ---- the runs, from the bench's own process ----------------------------------------------------------

def run_child(args, task, home, server, extra=()):
    """The figures the run wrote; SystemExit when it wrote none or did not exit with status 0."""
    out = tempfile.mktemp(prefix="quorv-picture-bench-", suffix=".json")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, ".local", "share"),
               QUORVAN_WEB_BASE=server.url)
    env.pop("DISPLAY", None)
    command = [sys.executable, os.path.abspath(__file__), "--child", task, "--out", out, *extra]
    return app_session_bench.child_result(command, env, out, f"the {task} run", exit_zero=True)


def measure_costs(args, server):
    from support.http_standin import Reply
    folder = tempfile.mkdtemp(prefix="quorv-picture-bench-files-")
    cases = []
    for number, (name, suffix, body) in enumerate(hostile_files()):
        path = os.path.join(folder, f"picked{number}{suffix}")
        with open(path, "wb") as out:
            out.write(body)
        served = f"/media/avatars/bench/{number}{suffix}"
        server.http.script("GET", served, Reply(body=body, headers={"Content-Type": "application/octet-stream"}),
                           repeat=True)
        cases.append({"name": name, "url": server.url + served, "path": path})
    cases_file = os.path.join(folder, "cases.json")
    with open(cases_file, "w", encoding="utf-8") as out:
        json.dump(cases, out)
    home = tempfile.mkdtemp(prefix="quorv-picture-bench-home-")
    run_child(args, "first", home, server)  # the first start's tour is not measured
    account = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", pauses.PASSWORD, nickname="Mei")
    return run_child(args, "costs", home, server, ("--email", account.email, "--cases-file", cases_file,
                                                    "--ways", args.cases))["figures"]


def failing_replies():
    from support.http_standin import Reply
    from support.pictures import lying_archive, png
    return {"answered 404": Reply(status=404, body=b"not found"),
            "cut PNG": Reply(body=png(64, 64)[:-30], headers={"Content-Type": "image/png"}),
            "lying archive": Reply(body=lying_archive("bzip2", BOMB), headers={"Content-Type": "application/zip"})}


def measure_starts(args, server):
    outcomes = {}
    for number, (name, reply) in enumerate(failing_replies().items()):
        served = f"/media/avatars/shared{number}/avatar.png"
        server.http.script("GET", served, reply, repeat=True)
        home = tempfile.mkdtemp(prefix="quorv-picture-bench-home-")
        run_child(args, "first", home, server)
        data = os.path.join(home, ".local", "share", "Quorvan", "params.dat")
        with open(data, encoding="utf-8") as stream:
            params = json.load(stream)
        params["avatar_files"][1:4] = [server.url + served] * 3
        with open(data, "w", encoding="utf-8") as stream:
            json.dump(params, stream)
        good = 0
        for _ in range(args.starts):
            try:
                result = run_child(args, "start", home, server)
            except SystemExit as failed:
                print(f"  {name}: a start failed: {failed}")
                continue
            good += result["seats"] == result["defaults"]
        outcomes[name] = good
    return outcomes


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--starts", type=int, default=0, help="starts for each failing address (0: none)")
    parser.add_argument("--cases", default=",".join(WAYS), help="the ways in measured, comma-separated")
    parser.add_argument("--child", choices=("first", "costs", "start"), help=argparse.SUPPRESS)
    parser.add_argument("--checkout", default=CHECKOUT, help=argparse.SUPPRESS)
    parser.add_argument("--out", default="", help=argparse.SUPPRESS)
    parser.add_argument("--email", default="", help=argparse.SUPPRESS)
    parser.add_argument("--cases-file", default="", help=argparse.SUPPRESS)
    parser.add_argument("--ways", default="", help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child:
        args.task = args.child
        args.seconds, args.pace, args.seed, args.table = 0, 1.0, 7, ""
        child(args)
        return
    sys.path.insert(0, os.path.join(CHECKOUT, "tests"))
    from support.gameserver import GameServer
    print(f"load average at the start: {os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
    server = GameServer()
    try:
        if args.cases:
            figures = measure_costs(args, server)
            print(f"peak growth (MB, target at most {GROWTH_TARGET_MB}) and longest UI pause (ms, target at most "
                  f"{PAUSE_TARGET_MS}), with what was shown or said:")
            for name, way, growth, pause, detail in figures:
                print(f"  {name:24}{way:11}{growth:8.1f} MB{pause:8.0f} ms  {detail}")
        if args.starts:
            print(f"starts with seats 1 to 3 naming one failing address, of {args.starts} each:")
            for name, good in measure_starts(args, server).items():
                print(f"  {name:16}{good} opened the table, showed the default pictures and exited 0")
    finally:
        server.close()
    print(f"load average at the end: {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()
