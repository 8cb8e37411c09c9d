"""Times filling the friends panel and the leaderboard on the UI thread: the call that starts a fill
(a refresh of the friends list, a table listing, the leaderboard's construction), then every frame
until the last row is there and drawn.

Run from the checkout after `make build`, under Xvfb when there is no display:
    .venv/bin/python tools/bench/panel_fill_bench.py [case ...]   (default: every case)

Cases: friends-5 and friends-20 (n friends, n incoming and n outgoing requests), friends-100000 (more
than a list shows), requests-20 (no friends, 20 incoming and 20 outgoing), tables-20 and tables-5000
(the open tables listed by Select Table), leaderboard-20 and leaderboard-100. Each case runs on a new
panel of an 800x600 window, three times, with the frame rate unlimited so that a frame's figure is
its work alone; the medians are printed. No single step (the call, or one frame) should take more
than about 150 ms here: that is as long as the game may stop answering while a panel fills.
"""
import gc
import os
import statistics
import sys
import time

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path[:0] = [ROOT, os.path.join(ROOT, "tests")]

from support.display import headless_environment, stop_display  # noqa: E402
from support.friends_lists import ListedFriends  # noqa: E402

headless_environment()

from kivy.config import Config  # noqa: E402

Config.set("graphics", "width", "800")
Config.set("graphics", "height", "600")
Config.set("graphics", "maxfps", "0")

from kivy.base import EventLoop  # noqa: E402
from kivy.clock import Clock  # noqa: E402
from kivy.core.window import Window  # noqa: E402
from kivy.resources import resource_add_path  # noqa: E402

resource_add_path(os.path.join(ROOT, "QuorvCode", "fonts"))

from QuorvCode import friendpanel, rankboard  # noqa: E402

RUNS = 3
TARGET_MS = 150
COLOURS = {"btn_bg_color": [0.2, 0.3, 0.5, 1], "btn_text_color": [1, 1, 1, 1]}


def person(n):
    return {"id": n, "nickname": f"Friend {n}", "email": f"friend{n}@example.com", "current_level": 3}


def lists(friends=0, requests=0, tables=0):
    """The friends service's answers, made once."""
    return ListedFriends(
        friends=[{**person(i), "online": i % 2 == 0, "in_table": False} for i in range(friends)],
        inbox=[{"id": i, "from_user": person(friends + i)} for i in range(requests)],
        outbox=[{"id": requests + i, "to_user": person(friends + requests + i)} for i in range(requests)],
        tables={f"t{i}": {"table_status": "waiting", "host_id": i, "host_nickname": f"Host {i}",
                          "host_email": f"host{i}@example.com", "host_title_level": 1 + i % 13} for i in range(tables)})


def settle(seconds):
    gc.collect()  # each run starts from the same heap: what the last one dropped is not walked again
    end = Clock.get_time() + seconds
    while Clock.get_time() < end:
        EventLoop.idle()


def timed(call):
    start = time.perf_counter()
    result = call()
    return (time.perf_counter() - start) * 1000, result


def frames_until(grid, row_class, count):
    """The time of each frame from the one that adds the first row (or the first after the call
    that added it) until the grid holds `count` rows at the end of one, and of one frame more."""
    def rows():
        return sum(isinstance(child, row_class) for child in grid.children)
    frames = []
    while True:
        spent = timed(EventLoop.idle)[0]
        if rows() > 0:
            frames.append(spent)
        if rows() == count:
            frames.append(timed(EventLoop.idle)[0])
            return frames


def friends_panel(service):
    panel = friendpanel.FriendsPanel(service=lists(), language="ENG", my_nickname="Ada", **COLOURS)
    Window.add_widget(panel)
    settle(0.2)  # the panel, and its first refresh of an empty list, are drawn
    panel.service = service
    return panel


def friends_refresh(service, rows):
    panel = friends_panel(service)
    call, _ = timed(panel.refresh_all)
    frames = frames_until(panel.grid, friendpanel.FriendRow, rows)
    Window.remove_widget(panel)
    return call, frames


def table_listing(service, rows):
    panel = friends_panel(service)
    panel.refresh_all()  # the friends' list, empty
    call, _ = timed(panel.select_table)
    frames = frames_until(panel.grid, friendpanel.TableRow, rows)
    Window.remove_widget(panel)
    return call, frames


def leaderboard(entries, rows):
    players = {"all": [{"rank": i + 1, "player": f"Player {i + 1}", "level": 1 + i % 40, "score": str(9000 - i),
                        "status": "online" if i % 3 == 0 else "offline", "user_id": i} for i in range(entries)]}

    settle(0.1)

    def opened():
        panel = rankboard.LeaderBoardPanel(lst_players=players, num_to_show=entries, language="ENG", my_user_id=3,
                                           **COLOURS)
        panel.pos_hint = {"center_x": 0.5, "center_y": 0.5}
        panel.size_hint = (0.6, 0.85)
        Window.add_widget(panel)
        return panel
    call, panel = timed(opened)
    frames = frames_until(panel.grid, rankboard.LeaderboardRow, rows)
    Window.remove_widget(panel)
    return call, frames


CASES = {
    "friends-5": lambda: friends_refresh(lists(friends=5, requests=5), 15),
    "friends-20": lambda: friends_refresh(lists(friends=20, requests=20), 60),
    "friends-100000": lambda: friends_refresh(lists(friends=100_000, requests=100_000), 60),
    "requests-20": lambda: friends_refresh(lists(requests=20), 40),
    "tables-20": lambda: table_listing(lists(tables=20), 20),
    "tables-5000": lambda: table_listing(lists(tables=5000), 20),
    "leaderboard-20": lambda: leaderboard(20, 20),
    "leaderboard-100": lambda: leaderboard(100, 100),
}


def main():
    names = sys.argv[1:] or list(CASES)
    EventLoop.ensure_window()
    settle(0.2)
    worst = 0.0
    for name in names:
        runs = [CASES[name]() for _ in range(RUNS)]
        settle(0.1)
        call = statistics.median(call for call, _ in runs)
        longest = statistics.median(max(frames) for _, frames in runs)
        count = statistics.median(len(frames) for _, frames in runs)
        total = statistics.median(call + sum(frames) for call, frames in runs)
        worst = max(worst, call, longest)
        print(f"{name}: the call {call:.0f} ms, the longest frame {longest:.0f} ms, {count:.0f} frames,"
              f" {total:.0f} ms in all (median of {RUNS})", flush=True)
    print(f"every step within {TARGET_MS} ms: {'yes' if worst <= TARGET_MS else 'NO'}")
    stop_display()


if __name__ == "__main__":
    main()
