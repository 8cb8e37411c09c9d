"""Two applications, each a TabloraApp in a process of its own, at one table of a stand-in game
server run by the caller: a host, who makes the table inviting the guest and presses Start, and
a guest, who presses Join Table in the invitation. Each reaches the server over its own network
path (support/lagged_sockets.py), so either socket of either application may run late. In each
application a person as the tests play one (support/table_player.py) plays its seat through the
table's buttons.

    apps = TwoApps(server, home=tmp_path)   # signs both in and seats them; apps.guest.path.lag[...]
    apps = TwoApps(server, home, pace=0.2)  # its waits and debounced presses at a fifth of their length
    apps.play_round()                       # the host presses Start; returns once the round ended
    apps.records()                          # {"host": ..., "guest": ...}, each application's records
    apps.close()

The caller's process holds the server, so `server.turns` and the rounds' announcements tell what
happened at the table; what the server announced, told and received is written, with the time,
to server.jsonl in `home` at the close, next to each application's folder. Run as a script it plays the rounds of a trial and prints its figures:

    .venv/bin/python tests/support/two_apps.py [--rounds 5] [--turn-time 30] [--lags 1,5,20,40]
        [--sockets gametable,presence] [--gap 3] [--home DIR]

for each lag first the guest's table socket as late, then its presence socket.
"""
import json
import os
import queue
import subprocess
import sys
import threading
import time
import uuid

HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.dirname(HERE)
CHECKOUT = os.path.dirname(TESTS)
PASSWORD = "secret77"
RECORDS = ("current_level", "current_exp", "total_winning_rounds", "total_losing_rounds")

# What runs in each application's process. Its orders come on stdin, one a line ("start",
# "records", "quit"); what it tells comes on stdout, a word and a JSON object a line.
DRIVER = r"""
import json, os, sys, threading, time, traceback
from QuorvCode import quietbind, quorvan
from kivy.clock import Clock
from support.kivy_env import when
from support.table_player import User

ROLE = json.loads(os.environ["QUORV_TWO_APPS"])
quorvan.IS_FIRST_TIME_RUN = False
quorvan._round_control.set_pace(ROLE["pace"])
app = quorvan.TabloraApp()


def say(word, **data):
    print(word + " " + json.dumps(data), flush=True)


# The time at the application's pace: its presses are debounced on it, and the person waits on
# it between them.
class Now:
    @property
    def now(self):
        return time.monotonic() / ROLE["pace"]


now = Now()
quietbind._clock = lambda: now.now
user = User(quorvan, now)


def root():
    return quorvan.GameScreen.game_app.root


def sign_in():
    quorvan.on_login_success(quorvan.api_client.login(ROLE["email"], ROLE["password"]).json())
    when(lambda: quorvan.IS_LOGGED_IN, signed_in)


def signed_in():
    say("signed_in")
    if ROLE["role"] == "host":
        Clock.schedule_once(make_table, 1.0)  # the friends panel's time
    else:
        Clock.schedule_interval(join_when_invited, 0.1)
    when(seated, lambda: say("seated", table_id=quorvan.table_ws.table_id))
    Clock.schedule_interval(act, 0.05)


def make_table(*_):
    root().create_table_callback(together_list={str(ROLE["guest_id"]): ROLE["guest_nickname"]})


def join_when_invited(*_):
    from kivy.core.window import Window
    from kivy.uix.popup import Popup
    for popup in [child for child in Window.children if isinstance(child, Popup)]:
        for widget in popup.walk(restrict=True):
            if type(widget).__name__ == "RoundedButtonImg" and widget.text == "Join Table":
                widget.dispatch("on_press")
                widget.dispatch("on_release")
                return False
    return True


def seated():
    return quorvan.table_ws is not None and quorvan.GameScreen.game_app.name == "multi_player" and \
        len([seat for seat in quorvan.table_seats.values() if seat.get("user_id") is not None]) >= 2


def act(*_):
    try:
        user.act()
    except Exception:
        traceback.print_exc()


def start(*_):
    root().start_button.dispatch("on_release")
    say("started")


def records(*_):
    say("records", **{key: quorvan.player_records.get(key) for key in RECORDS})


RECORDS = json.loads(os.environ["QUORV_TWO_APPS_RECORDS"])
ORDERS = {"start": start, "records": records, "quit": lambda *_: app.stop()}


def listen():
    for line in sys.stdin:
        order = ORDERS.get(line.strip())
        if order is not None:
            Clock.schedule_once(order, 0)
    Clock.schedule_once(lambda *_: app.stop(), 0)


threading.Thread(target=listen, daemon=True).start()
when(lambda: app.root is not None and quorvan.GameScreen.game_app is not None, sign_in)
app.run()
say("ended")
"""


class App:
    """One application's process, on its own network path to the server."""

    def __init__(self, server, role, account, home, **extra):
        from support.lagged_sockets import LaggedSockets
        self.role, self.account, self.path = role, account, LaggedSockets(server)
        self.told = queue.Queue()
        os.makedirs(home, exist_ok=True)
        self.log_path = os.path.join(home, "stderr.log")
        environment = dict(os.environ, PYTHONPATH=os.pathsep.join([TESTS, CHECKOUT] + sys.path),
                           HOME=home, XDG_DATA_HOME=os.path.join(home, "share"), KIVY_HOME=os.path.join(home, "kivy"),
                           QUORVAN_WEB_BASE=self.path.url, KIVY_NO_CONSOLELOG="0",
                           QUORV_TWO_APPS_RECORDS=json.dumps(RECORDS),
                           QUORV_TWO_APPS=json.dumps(dict(role=role, email=account.email, password=PASSWORD, **extra)))
        script = "import logging, sys\nlogging.basicConfig(level=logging.INFO, stream=sys.stderr, force=True)\n" + DRIVER
        self.process = subprocess.Popen([sys.executable, "-c", script], env=environment, cwd=CHECKOUT, text=True,
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=open(self.log_path, "w"))
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.process.stdout:
            word, _, data = line.strip().partition(" ")
            if data.startswith("{"):
                self.told.put((word, json.loads(data)))

    def order(self, word):
        self.process.stdin.write(word + "\n")
        self.process.stdin.flush()

    def wait_for(self, word, seconds=60.0):
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0 or self.process.poll() is not None and self.told.empty():
                raise AssertionError(f"the {self.role} did not tell {word!r}; its log: {self.log_path}")
            try:
                told, data = self.told.get(timeout=min(left, 0.5))
            except queue.Empty:
                continue
            if told == word:
                return data

    def log_lines(self, *words):
        with open(self.log_path, errors="replace") as log:
            return [line.rstrip() for line in log if any(word in line for word in words)]

    def close(self):
        if self.process.poll() is None:
            try:
                self.order("quit")
                self.process.wait(timeout=20)
            except (OSError, subprocess.TimeoutExpired):
                self.process.kill()
                self.process.wait()
        self.path.close()


class TwoApps:
    """The host's and the guest's applications, signed in and seated at one table."""

    def __init__(self, server, home, pace=1.0):
        self.server, self.home = server, str(home)
        self.ends = []
        self.journal = []  # what the server announced, told and received: (time, kind, whom, data)
        announce, notify, table_action = server.announce, server.notify, server.table_action

        def announced(table_id, event, **data):
            self.journal.append((time.time(), "announced", table_id, dict(data, event=event)))
            if event == "round.ended":
                self.ends.append(data.get("reason"))
            announce(table_id, event, **data)

        def told(user_id, event, **data):
            self.journal.append((time.time(), "told", user_id, dict(data, event=event)))
            notify(user_id, event, **data)

        def received(table_id, user_id, message):
            self.journal.append((time.time(), "received", user_id, message))
            table_action(table_id, user_id, message)
        server.announce, server.notify, server.table_action = announced, told, received
        self._unwrap = lambda: setattr(server, "announce", announce) or setattr(server, "notify", notify) or \
            setattr(server, "table_action", table_action)
        tag = uuid.uuid4().hex[:8]
        host = server.add_account(f"host-{tag}@example.com", PASSWORD, nickname="Ann")
        guest = server.add_account(f"guest-{tag}@example.com", PASSWORD, nickname="Bea")
        self.guest = App(server, "guest", guest, os.path.join(str(home), "guest"), pace=pace)
        self.host = None
        try:
            self.guest.wait_for("signed_in", 120)
            _until(lambda: guest.user_id in server.presence, 30)
            self.host = App(server, "host", host, os.path.join(str(home), "host"), pace=pace,
                            guest_id=guest.user_id, guest_nickname=guest.nickname)
            self.host.wait_for("signed_in", 120)
            self.table_id = self.host.wait_for("seated", 60)["table_id"]
            self.guest.wait_for("seated", 60)
        except BaseException:
            self.close()
            raise
        self.table = server.world.tables[self.table_id]
        self.rounds = 0

    @property
    def apps(self):
        return [app for app in (self.host, self.guest) if app is not None]

    def play_round(self, seconds=1800.0, every_turn_answered=False):
        """The host presses Start; returns the round's number once the server's round has ended.
        With `every_turn_answered`, fails as soon as the server plays a turn for either player."""
        last = self.server.rounds.get(self.table_id)
        self.host.order("start")
        _until(lambda: self.server.rounds.get(self.table_id) is not last, 60)
        round_ = self.server.rounds[self.table_id]
        self.rounds += 1

        def lost():
            return [app.role for app in self.apps if not all(t[2] for t in self.turns(app, round_.number))]
        _until(lambda: not round_.thread.is_alive() or every_turn_answered and lost(), seconds)
        assert not every_turn_answered or not lost(), \
            f"round {round_.number + 1}: the server played a turn of the {' and the '.join(lost())}"
        return round_.number

    def turns(self, app, number=None):
        """Each turn of the app's seat (of round `number`, or all): (round, kind, answered)."""
        seat = self.table.seats[app.account.user_id]
        return [(round_, kind, answered) for table_id, round_, at, kind, answered in self.server.turns
                if table_id == self.table_id and at == seat and (number is None or round_ == number)]

    def uploads(self, app):
        """The records uploads the server took from the app's account."""
        user_id = app.account.user_id
        return sum(1 for r in self.server.requests_to("/profile/progress/") if r.method == "PATCH" and
                   self.server.tokens.user_named(r.headers.get("authorization", "")[len("Bearer "):]) == user_id)

    def records(self, app):
        app.order("records")
        return app.wait_for("records", 30)

    def server_records(self, app):
        return {key: app.account.progress[key] for key in RECORDS}

    def wait_for_results(self, seconds):
        """Until each application has uploaded one result per round played, or `seconds` passed."""
        _until(lambda: all(self.uploads(app) >= self.rounds for app in self.apps), seconds, fail=False)

    def close(self):
        for app in self.apps:
            app.close()
        self._unwrap()
        with open(os.path.join(self.home, "server.jsonl"), "w") as journal:
            for entry in list(self.journal):
                journal.write(json.dumps(entry, ensure_ascii=False, default=str) + "\n")


def _until(condition, seconds, fail=True):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            assert not fail, "timed out"
            return False
        time.sleep(0.05)
    return True


# -- the trial ----------------------------------------------------------------------------------

def lag_block(apps, kind, lag, rounds, gap):
    """`rounds` rounds back to back, the guest's `kind` socket `lag` seconds late, the next Start
    `gap` seconds after the server ended the last round; a figure row for each, printed."""
    apps.guest.path.lag.update(gametable=0.0, presence=0.0)
    apps.guest.path.lag[kind] = lag
    rows = []
    for _ in range(rounds):
        ends_before = len(apps.ends)
        started = time.monotonic()
        number = apps.play_round()
        rows.append(dict(lag=f"{kind} {lag:g} s", round=number, seconds=round(time.monotonic() - started, 1),
                         end=apps.ends[ends_before] if len(apps.ends) > ends_before else None))
        time.sleep(gap)
    apps.wait_for_results(2 * lag + 60)
    for row in rows:
        for app in apps.apps:
            turns = apps.turns(app, row["round"])
            row[app.role] = dict(turns=len(turns), server_played=sum(1 for t in turns if not t[2]))
    for app in apps.apps:
        held = apps.server_records(app)
        rows[-1][app.role].update(rounds=apps.rounds, uploads=apps.uploads(app),
                                  server_rounds=held["total_winning_rounds"] + held["total_losing_rounds"],
                                  records_equal=apps.records(app) == held)
    for row in rows:
        print(json.dumps(row, ensure_ascii=False), flush=True)
    return rows


def trial(rounds, turn_time, lags, gap, home, kinds=("gametable", "presence")):
    from support.display import headless_environment
    from support.gameserver.server import GameServer
    headless_environment()
    server = GameServer()
    settings = server.round_settings
    settings.seed, settings.turn_timeout, settings.deal_pause, settings.call_window = 11, turn_time, 0.0, 0.0
    apps = TwoApps(server, home)
    figures = []
    try:
        for kind in kinds:
            for lag in lags:
                figures.extend(lag_block(apps, kind, lag, rounds, gap))
    finally:
        apps.close()
        server.close()
    for app in apps.apps:
        dropped = app.log_lines("Dropped the presence socket", "Dropped the table socket", "is not sent")
        print(f"{app.role}: {len(dropped)} dropped lines; the kinds:")
        kinds = {}
        for line in dropped:
            text = line.split(":", 2)[-1]
            kinds[text] = kinds.get(text, 0) + 1
        for text, count in sorted(kinds.items(), key=lambda item: -item[1]):
            print(f"  {count:4d} {text}")
    return figures


def main():
    import argparse
    import tempfile
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--rounds", type=int, default=5, help="rounds back to back at each lag")
    parser.add_argument("--turn-time", type=float, default=30.0, help="the server's seconds per decision")
    parser.add_argument("--lags", default="1,5,20,40", help="the late socket's lags in seconds, comma-separated")
    parser.add_argument("--gap", type=float, default=3.0, help="seconds from the server's end of a round to the next Start")
    parser.add_argument("--sockets", default="gametable,presence", help="the guest's sockets made late, in turn")
    parser.add_argument("--home", help="a folder to keep the applications' homes and logs in")
    options = parser.parse_args()
    sys.path[:0] = [TESTS, CHECKOUT]
    lags = [float(lag) for lag in options.lags.split(",")]
    kinds = options.sockets.split(",")
    if options.home:
        trial(options.rounds, options.turn_time, lags, options.gap, options.home, kinds)
        return
    with tempfile.TemporaryDirectory(prefix="two-apps-") as home:
        trial(options.rounds, options.turn_time, lags, options.gap, home, kinds)


if __name__ == "__main__":
    main()
