"""Fixtures of the online tables' tests.

tables
    A running application double with the real single-player screen shown and the real
    multi-player screen built on the first switch (GameScreen.screen_switch runs for real;
    clear_game_state is a recorder, so a switch costs no pause, though its reset still runs on a
    worker). tables.to_multi() seats the
    user: the multi-player screen is the active table and a fresh HumanPlayer sits at it.
shown
    Replaces the GameScreen operations that draw by recorders: shown.calls lists (name, args,
    clock time) in the order they ran, shown.of(name) the arguments of one of them.
module_calls
    module_calls(*names) replaces module functions of other areas (popups, turns, records)
    by recorders into the same list as `shown`.
socket
    A table socket stand-in set as table_ws: its sends are recorded in socket.sent.
seat_user
    seat_user(seat, host, *recorded): the user seated at the multi-player table (through
    tables.to_multi), settled, with the module functions `recorded` replaced by recorders;
    returns (root, calls, human, socket, sounds) as a namespace, the calls made so far cleared.
dealt
    The test module's `seated`, its table showing the deal of round 1 (what its start drew
    cleared): the user's private events of round 1 belong to a deal the table showed.
tricks_begun
    `dealt`, and the table showing round 1's trump (show_trump): the user's turns to play of
    round 1 are judged by play rules the table showed.
fast_pace
    The game's paced waits (round resets' pulses, the table handlers' pauses, their posts'
    delays) at a hundredth for the whole test.
sounds
    A fake sound in every sound slot with the effects switched on; sounds.events lists
    (slot, "play" | "stop") in order.
application
    TabloraApp built and showing its single-player table, its server client and sockets on
    `app_server` (site_server unless a test module replaces that fixture); its start-up's pause
    ran at a twentieth of its length.
site_over_tls, site_of_its_own
    A stand-in game server of its own over https and wss (or http and ws), the module pointed
    at it.
host_a_table_of_friends
    host_a_table_of_friends(quorvan, clock, invited): the user's table with the invited friends
    seated; its id.
at_a_friends_table
    (user, host, table): a new user signed in through the module (sign_in_as_new_user) and
    seated at a table a scripted host made, both sockets open.
friends
    friends(count=3): scripted players on `app_server` that join the first table they are
    invited to.
until, run
    Step the clock frame by frame while the sockets work in real time: until a condition
    holds, or for a span of clock time.
deal_started
    deal_started(quorvan, server, clock, table_id): the stand-in starts round 1's deal at the
    user's table, until the application shows it.
kept_for
    kept_for(quorvan, account): the records the outbox keeps on the device for the account.
"""
import contextlib
import os
import threading
import time
import types
import uuid

import pytest

from support import frame_gaps
from support.certificates import self_signed_certificate, tls_server_context
from support.gameserver import GameServer
from support.gameserver.players import invited_friends
from support.gameserver.world import Table
from support.kivy_env import close_popups
from support.threads import finish_round_resets, socket_deliveries

DRAWING = ("update_hand_display", "update_bottom_display", "update_trick_display", "clear_trick_display",
           "clear_host_label", "update_trump_display", "update_score_display", "update_player_score",
           "update_player_local_display", "animate_pickup_bottom", "animate_assign_bottom")
SOUNDS = ("sound_deal_cards", "sound_call", "sound_anti_call", "sound_play_card", "sound_flush", "sound_tractor",
          "sound_won", "sound_lost", "sound_level_up")


class Calls:
    def __init__(self, clock):
        self.clock = clock
        self.calls = []

    def recorder(self, name):
        def record(*args, **kwargs):
            self.calls.append((name, args + tuple(kwargs.items()), self.clock.now))
        return record

    def of(self, name):
        return [args for called, args, _ in self.calls if called == name]

    def names(self):
        return [name for name, _, _ in self.calls]

    def draw_for_real(self, name):
        """Puts the real GameScreen operation `name` back."""
        from QuorvCode import quorvan
        setattr(quorvan.GameScreen, name, self.real[name])

    def times(self, name):
        return [at for called, _, at in self.calls if called == name]


@pytest.fixture(autouse=True)
def late_updates_dropped(quorvan):
    """What a test's handlers posted and the test did not wait for is dropped afterwards."""
    yield
    quorvan._round_control.stop_rounds()


@pytest.fixture
def shown(quorvan, clock):
    calls = Calls(clock)
    calls.real = {name: quorvan.GameScreen.__dict__[name] for name in DRAWING}
    for name in DRAWING:
        setattr(quorvan.GameScreen, name, staticmethod(calls.recorder(name)))
    return calls


@pytest.fixture
def module_calls(quorvan, shown, monkeypatch):
    def replace(*names):
        for name in names:
            monkeypatch.setattr(quorvan, name, shown.recorder(name), raising=False)
        return shown
    return replace


class Tables:
    def __init__(self, quorvan, single, manager, running, clock):
        self.quorvan, self.single, self.manager, self.running, self.clock = quorvan, single, manager, running, clock

    @property
    def multi(self):
        return getattr(self.running, "multi_player_screen", None)

    def to_multi(self, seat=0, host=True):
        q = self.quorvan
        q.my_seat_no, q.is_table_host = seat, host
        q.GameScreen.screen_switch(True)
        finish_round_resets(q, self.clock.step)  # the switch goes on after its round reset
        q.GameScreen.human_player = q.HumanPlayer(0, None, "7")
        return self.multi.root


@pytest.fixture
def tables(quorvan, on_window, monkeypatch, shown, clock):
    from kivy.uix.screenmanager import ScreenManager
    manager = on_window(ScreenManager(size=(1280, 720)))
    single = quorvan.SinglePlayerScreen(name="single_player")
    manager.add_widget(single)
    running = types.SimpleNamespace(sm=manager, single_player_screen=single, multi_player_screen=None)
    monkeypatch.setattr(quorvan, "App", types.SimpleNamespace(get_running_app=lambda: running))
    monkeypatch.setattr(quorvan, "clear_game_state", shown.recorder("clear_game_state"))
    monkeypatch.setattr(quorvan, "hideshow_assign_button", lambda to_hide=False: None, raising=False)
    monkeypatch.setattr(quorvan, "on_theme_main_selected", lambda *a, **k: None, raising=False)
    quorvan.GameScreen.game_app = single
    return Tables(quorvan, single, manager, running, clock)


class TableSocket:
    def __init__(self, table_id="t7"):
        self.table_id = table_id
        self.sent = []

    def __getattr__(self, name):
        if name.startswith("_"):
            raise AttributeError(name)
        return lambda *args: self.sent.append((name, args))


@pytest.fixture
def socket(quorvan):
    made = TableSocket()
    quorvan.table_ws = made
    return made


@pytest.fixture
def seat_user(quorvan, tables, module_calls, socket, sounds, clock):
    def seat(seat_no, host, *recorded):
        root = tables.to_multi(seat=seat_no, host=host)
        clock.step(0.2)
        calls = module_calls(*recorded)
        calls.calls.clear()
        return types.SimpleNamespace(root=root, calls=calls, human=quorvan.GameScreen.human_player, socket=socket,
                                     sounds=sounds)
    return seat


@pytest.fixture
def dealt(quorvan, seated, clock):
    with handlers_at_a_fast_pace(quorvan):
        show_deal(quorvan, seated, clock)
    return seated


@contextlib.contextmanager
def handlers_at_a_fast_pace(quorvan):
    """The game's paced waits (a round reset's second-long pulse, the table handlers' pauses, a
    second after a deal's start) and their posts' delays at a hundredth, for what a fixture or a
    helper shows before a test's moment or takes down after it: no test looks into them."""
    control = quorvan._round_control
    pace = control.pace()
    control.set_pace(0.01)
    try:
        yield
    finally:
        control.set_pace(pace)


@pytest.fixture
def fast_pace(quorvan):
    """The game's paced waits at a hundredth for the whole test, for a test that looks at what is
    sent or shown, not at when (handlers_at_a_fast_pace)."""
    with handlers_at_a_fast_pace(quorvan):
        yield


def show_deal(quorvan, seated, clock):
    """The table socket's start of a deal, taken and drawn; the calls and sounds it made
    cleared."""
    show_table_event(quorvan, seated, clock, "deal.started")


@pytest.fixture
def tricks_begun(quorvan, dealt, clock):
    with handlers_at_a_fast_pace(quorvan):
        show_trump(quorvan, dealt, clock)
    return dealt


def show_trump(quorvan, seated, clock, trump="♥"):
    """The table socket's called card of the user's own call, which makes `trump` the trump,
    taken and drawn; the calls and sounds it made cleared."""
    show_table_event(quorvan, seated, clock, "called_card.reveal", called_suit=trump, trump_suit=trump,
                     host_player=quorvan.my_seat_no)


def show_table_event(quorvan, seated, clock, event, **data):
    quorvan.on_table_ws_event({"type": "notify", "data": {"event": event, **data}})
    run_clock(clock, 0.2)
    seated.calls.calls.clear()
    seated.sounds.events.clear()


class FakeSound:
    def __init__(self, slot, events):
        self.slot, self.events = slot, events
        self.loop, self.state = False, "stop"

    def play(self):
        self.state = "play"
        self.events.append((self.slot, "play"))

    def stop(self):
        self.state = "stop"
        self.events.append((self.slot, "stop"))


@pytest.fixture
def sounds(quorvan):
    events = []
    made = types.SimpleNamespace(events=events)
    for slot in SOUNDS:
        setattr(made, slot, FakeSound(slot, events))
        setattr(quorvan, slot, getattr(made, slot))
    quorvan.sound_effect_on = True
    return made


def run_clock(clock, seconds, step=0.05):
    """Steps the clock frame by frame, as a running application would, for `seconds`."""
    for _ in range(int(round(seconds / step))):
        clock.step(step)


def on_thread(work, *args):
    """Runs work(*args) on a thread of its own, as a socket's delivery thread would."""
    thread = threading.Thread(target=work, args=args)
    thread.start()
    thread.join(30)
    assert not thread.is_alive()


@pytest.fixture
def app_server(site_server):
    """The stand-in game server `application` and `friends` use; a test module may replace it."""
    return site_server


def point_module_at(server, quorvan, monkeypatch):
    """The module's addresses and server client on `server`."""
    monkeypatch.setenv("QUORVAN_WEB_BASE", server.url)
    monkeypatch.setattr(quorvan, "SITE_BASE_URL", server.url)
    monkeypatch.setattr(quorvan.RobustImage, "site_address", server.url)
    monkeypatch.setattr(quorvan, "API_BASE_URL", server.api_url)
    monkeypatch.setattr(quorvan.api_client, "base_url", server.api_url)
    monkeypatch.setattr(quorvan.token_manager, "api_base_url", server.api_url)


@pytest.fixture
def site_over_tls(request, quorvan, tmp_path, monkeypatch):
    """A stand-in game server of its own answering over https and wss with a fresh certificate,
    trusted through REQUESTS_CA_BUNDLE, and the module's addresses and server client on it. Its
    sockets cut TLS after a closing handshake, or end it with close_notify when the fixture is
    parametrized (indirectly) with True."""
    certificate = self_signed_certificate(tmp_path)
    server = GameServer(ssl_context=tls_server_context(certificate))
    server.tls_close_notify = getattr(request, "param", False)
    monkeypatch.setenv("REQUESTS_CA_BUNDLE", str(certificate[0]))
    point_module_at(server, quorvan, monkeypatch)
    yield server
    server.close()


@pytest.fixture
def site_of_its_own(quorvan, monkeypatch):
    """A stand-in game server of its own over http and ws, the module on it: a test may take it
    away without touching the session's server."""
    server = GameServer()
    point_module_at(server, quorvan, monkeypatch)
    yield server
    server.close()


# The pace of the application's start: its pause before the single-player screen at a twentieth.
START_PACE = 0.05

# Areas that may not have landed yet; the table calls them by name.
STAND_INS = {"on_theme_main_selected": lambda instance=None, theme_main_name=None: None}


@pytest.fixture
def application(quorvan, kivy_window, app_server, clock, tmp_path, monkeypatch):
    """TabloraApp built and showing its single-player table, the sockets on the stand-in."""
    from kivy.app import App
    from QuorvCode import quietbind
    monkeypatch.setenv("QUORVAN_WEB_BASE", app_server.url)
    # Records stored here after a round would be carried into the next test's new account.
    monkeypatch.setattr(quorvan, "PLAYER_RECORD_PATH", str(tmp_path / ".player_records.dat"))
    # So would the join requests kept for an account.
    monkeypatch.setattr(quorvan, "_JOIN_REQUESTS_PATH", tmp_path / ".join_requests.json")
    monkeypatch.setattr(quietbind, "_clock", lambda: clock.now)  # presses are debounced on the stepped clock
    monkeypatch.setattr(quorvan, "IS_FIRST_TIME_RUN", False)
    monkeypatch.setattr(quorvan, "NO_AUDIO_DRIVER", True)
    monkeypatch.setattr(quorvan, "open_warning_popup", lambda *a, **k: None)
    for name, stand_in in STAND_INS.items():
        if not hasattr(quorvan, name):
            monkeypatch.setattr(quorvan, name, stand_in, raising=False)
    settings = app_server.round_settings
    saved = vars(settings).copy()
    size, colour = kivy_window.size, kivy_window.clearcolor
    pace = quorvan._round_control.pace()
    quorvan._round_control.set_pace(START_PACE)  # the start-up's pause, which no test looks into
    try:
        app = quorvan.TabloraApp()
        root = app.build()
        kivy_window.add_widget(root)
        until(clock, lambda: app.sm.current == "single_player" and quorvan.GameScreen.game_app is not None)
    finally:
        quorvan._round_control.set_pace(pace)
    yield app
    try:
        user = app_server.tokens.user_of(quorvan.token_manager.access_token, "access")
        with handlers_at_a_fast_pace(quorvan):  # the leave's round reset
            if quorvan.table_ws is not None:
                quorvan.on_leave_table(None)
            if quorvan.IS_LOGGED_IN:
                quorvan.on_logout_success()
            finish_round_resets(quorvan, clock.step)  # the leave's and the sign-out's calls and steps
        until(clock, lambda: not open_sockets(quorvan, app_server, user), seconds=30,
              failure=lambda: f"sockets still open after the sign-out: {open_sockets(quorvan, app_server, user)}")
    finally:
        vars(settings).update(saved)
        quorvan.token_manager.clear_tokens()
        kivy_window.remove_widget(root)
        # Closed while this application is still the running one.
        close_popups(kivy_window)
        App._running_app = None
        kivy_window.size, kivy_window.clearcolor = size, colour


def open_sockets(quorvan, server, user):
    """The module's socket deliveries still running, and the sockets of `user` still open at `server`."""
    with server.world.lock:
        at_server = ["presence"] if user in server.presence else []
        at_server += [f"table {table_id}" for table_id, peers in server.table_peers.items() if user in peers]
    return socket_deliveries(quorvan.api_client) + at_server


def new_account(server, **progress):
    """A new account "Mei" on `server` (password "secret77"), its records updated by `progress`."""
    made = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "secret77", nickname="Mei")
    made.progress.update(progress)
    return made


def sign_in_as(quorvan, server, clock, account):
    """`account` of new_account signed in through the module, its presence socket open."""
    quorvan.on_login_success(quorvan.api_client.login(account.email, "secret77").json())
    until(clock, lambda: account.user_id in server.presence)
    assert quorvan.IS_LOGGED_IN
    return account


def sign_in_as_new_user(quorvan, server, clock):
    """A new account on `server`, signed in through the module, its presence socket open."""
    return sign_in_as(quorvan, server, clock, new_account(server))


def friends_table(server, table_id=None):
    """A table a new friend "Cleo" made and sits at."""
    cleo = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname="Cleo")
    with server.world.lock:
        made = Table(table_id or f"t{server.world.next_id()}", cleo.user_id, seats={cleo.user_id: 0})
        server.world.tables[made.table_id] = made
    return made


def seat_at_a_friends_table(quorvan, server, clock, me):
    """The signed-in user `me` seated at a new friend's table, its socket open: (host, table)."""
    host = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname="Host")
    with server.world.lock:
        table = Table(f"t{server.world.next_id()}", host.user_id, seats={host.user_id: 0})
        server.world.tables[table.table_id] = table
    with handlers_at_a_fast_pace(quorvan):  # the switch's round reset, which the socket waits for
        quorvan.on_enter_table(table_id=table.table_id, is_host=False)  # what an invitation's Join Table does
        until(clock, lambda: server.table_peer(table.table_id, me.user_id) is not None)
    return host, table


def host_a_table_of_friends(quorvan, clock, invited):
    """The signed-in user creates a table with the `invited` friends (as friends() makes them)
    and waits until each has taken a seat; returns the table id."""
    quorvan.GameScreen.game_app.root.create_table_callback(
        together_list={str(a.user_id): a.nickname for a, _ in invited})
    until(clock, lambda: quorvan.table_ws is not None)  # the server's answer comes on a worker
    until(clock, lambda: all(seat["user_id"] is not None for seat in quorvan.table_seats.values()))
    return quorvan.table_ws.table_id


@pytest.fixture
def at_a_friends_table(quorvan, application, app_server, clock):
    """The user signed in and seated at a friend's table, both sockets open: (user, host, table)."""
    me = sign_in_as_new_user(quorvan, app_server, clock)
    return (me, *seat_at_a_friends_table(quorvan, app_server, clock, me))


def until(clock, condition, seconds=60.0, act=None, failure=lambda: "timed out"):
    """Steps the clock as a running application would until condition() holds, calling act()
    between frames; the sockets work meanwhile in real time. Fails after `seconds` with failure()."""
    step_while(clock, lambda: not condition(), frame_gaps.wait, seconds, act, failure)


def step_while(clock, going_on, gap, seconds, act=None, failure=lambda: "timed out"):
    """Frames of 0.02 s of the clock while going_on() holds, gap(0.004) leaving the other threads
    their real time between two; fails after `seconds` with failure()."""
    deadline = time.monotonic() + seconds
    while going_on():
        assert time.monotonic() < deadline, failure()
        if act is not None:
            act()
        gap(0.004)
        clock.step(0.02)


def deal_started(quorvan, server, clock, table_id):
    """The server starts a deal at the table the user sits at, until the table shows it (the
    table socket may still be connecting): the user's private events of that round count there."""
    until(clock, lambda: quorvan.GameScreen.game_app.root.message_label.text == "Dealing cards...", seconds=10,
          act=lambda: server.announce(table_id, "deal.started"))


def kept_for(quorvan, account):
    """The records the outbox keeps on the device for `account`, read as the game reads them;
    None when none are."""
    path = quorvan._UNSENT_RECORDS_PATH
    if not os.path.exists(path):
        return None
    return (quorvan.token_manager.load_encrypted_local_json(path) or {}).get(str(account.user_id))


def run(clock, seconds):
    """Steps `seconds` of the clock as until() does, without the gaps between frames while no
    other thread is at work: only the clock's own events can then come due."""
    end = clock.now + seconds
    step_while(clock, lambda: clock.now < end, frame_gaps.span_wait, 60.0)


@pytest.fixture
def friends(app_server):
    made = []

    def invite(count=3):
        made.extend(invited_friends(app_server, count))
        until_real(lambda: all(a.user_id in app_server.presence for a, _ in made))
        return made
    yield invite
    for _, player in made:
        player.stop()


def until_real(condition, seconds=10.0):
    deadline = time.monotonic() + seconds
    while not condition():
        assert time.monotonic() < deadline, "timed out"
        time.sleep(0.01)
