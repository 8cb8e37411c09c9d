"""Times filling the friends panel: a refresh of the list on the UI thread, and the frame after it
that draws the new rows, for lists of friends and friend requests of the sizes given.

Run from the checkout after `make build`, under Xvfb when there is no display:
    .venv/bin/python tools/bench/friends_panel_bench.py [list sizes ...]   (default: 5 20 100000)

A size n gives n friends, n incoming and n outgoing requests, as a server might send them. Each
size runs on a new panel of an 800x600 window, three times; the median of each figure is printed.
A refresh and its frame together should take no more than a moment (a few hundred ms) at every
size.
"""
import os
import statistics
import sys
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path[:0] = [ROOT, os.path.join(ROOT, "tests")]

from support.display import headless_environment, stop_display  # noqa: E402

headless_environment()

from kivy.config import Config  # noqa: E402

Config.set("graphics", "width", "800")
Config.set("graphics", "height", "600")

from kivy.base import EventLoop  # noqa: E402
from kivy.core.window import Window  # noqa: E402
from kivy.resources import resource_add_path  # noqa: E402

resource_add_path(os.path.join(ROOT, "QuorvCode", "fonts"))

from QuorvCode import friendpanel  # noqa: E402

RUNS = 3


def person(n):
    return {"id": n, "nickname": f"Friend {n}", "email": f"friend{n}@example.com", "current_level": 3}


class Service:
    """The friends service's answers, made once: n friends, n incoming and n outgoing requests."""

    def __init__(self, n):
        self.friends = [{**person(i), "online": i % 2 == 0, "in_table": False} for i in range(n)]
        self.inbox = [{"id": i, "from_user": person(n + i)} for i in range(n)]
        self.outbox = [{"id": n + i, "to_user": person(2 * n + i)} for i in range(n)]

    def list_friends(self):
        return True, {}, self.friends, {}

    def list_inbox(self):
        return True, {}, self.inbox

    def list_outbox(self):
        return True, {}, self.outbox


class Empty(Service):
    def __init__(self):
        super().__init__(0)


def one_fill(service):
    panel = friendpanel.FriendsPanel(service=Empty(), language="ENG", my_nickname="Ada",
                                     btn_bg_color=[0.2, 0.3, 0.5, 1], btn_text_color=[1, 1, 1, 1])
    Window.add_widget(panel)
    for _ in range(3):
        EventLoop.idle()  # the panel and its first, empty refresh are drawn
    panel.service = service
    start = time.perf_counter()
    panel.refresh_all()
    filled = time.perf_counter()
    EventLoop.idle()
    drawn = time.perf_counter()
    rows = len(panel.grid.children)
    Window.remove_widget(panel)
    EventLoop.idle()
    return (filled - start) * 1000, (drawn - filled) * 1000, rows


def main():
    sizes = [int(a) for a in sys.argv[1:]] or [5, 20, 100_000]
    EventLoop.ensure_window()
    for n in sizes:
        service = Service(n)
        runs = [one_fill(service) for _ in range(RUNS)]
        refresh = statistics.median(r[0] for r in runs)
        frame = statistics.median(r[1] for r in runs)
        print(f"{n} friends and {2 * n} requests: {runs[0][2]} rows, refresh {refresh:.0f} ms,"
              f" the frame after it {frame:.0f} ms (median of {RUNS})", flush=True)
    stop_display()


if __name__ == "__main__":
    main()
