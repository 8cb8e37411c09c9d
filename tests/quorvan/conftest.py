"""Fixtures of the main module's tests.

quorvan
    QuorvCode.quorvan, imported once per session with a temporary HOME, the package's own
    assets and the stand-in game server behind QUORVAN_WEB_BASE (so the reachability check
    answers at once), with the popups' background colour the application sets when it builds.
    After each test, the module's globals, GameScreen's class attributes and the server
    client's language are put back as they were before it, and the tables it left open on
    the session's stand-in are gone.
site_server
    That session's stand-in game server (tests/support/gameserver). Its world lives for the
    session: script replies on it, or change server.world, and leave it as you found it.
sound_loader
    The module's SoundLoader replaced by a recorder: load(path) gives a FakeSound (none for
    the paths in `undecodable`), and loads, plays, stops and unloads go to `events` in order.
held
    held["api"](path, method="GET") holds the answers of the session's stand-in at that path
    under its API, held["site"](path, method) at the site's own path, until the returned event
    is set (tests/support/held_answers.py); all let go when the test ends.
rounds
    The module's round control with rounds at a fast pace (set_pace(0.01)); every round is
    stopped and waited for after the test, and the pace put back.
run_startup
    run_startup(code="", before_import="", env=None, web_base=...) starts a fresh interpreter
    that imports the module and runs `code`; see startup_runner.StartupRun for what it gives
    back. Use it for anything the import itself decides (environment, files on disk, platform).
"""
import copy
import os
import signal
import sys
import types
import uuid

import pytest

from quorvan.startup_runner import StartupRunner
from support.gameserver import GameServer
from support.held_answers import HeldAnswers
from support.threads import abandon_background_calls

_MISSING = object()


@pytest.fixture(scope="session")
def site_server():
    server = GameServer()
    yield server
    server.close()


@pytest.fixture
def account(site_server):
    """An account "Lin" (password "secret77") on the session's stand-in, removed at the test's end."""
    made = site_server.add_account(f"{uuid.uuid4().hex[:10]}@example.com", "secret77", nickname="Lin")
    yield made
    with site_server.world.lock:
        site_server.world.accounts.pop(made.user_id, None)


@pytest.fixture(scope="session")
def _imported_quorvan(tmp_path_factory, site_server, kivy_window):
    home = tmp_path_factory.mktemp("quorvan-home")
    saved = {name: os.environ.get(name) for name in ("HOME", "XDG_DATA_HOME", "QUORVAN_WEB_BASE")}
    os.environ.update({"HOME": str(home), "XDG_DATA_HOME": str(home / ".local" / "share"),
                       "QUORVAN_WEB_BASE": site_server.url})
    # Another module's tests may have fixed the data folder already; this run's belongs in HOME.
    from QuorvCode import savedata
    savedata._SAVEDIR = None
    # The game takes the stop signals over at its import; the test process keeps its own.
    own_handlers = {number: signal.getsignal(number) for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)}
    try:
        from QuorvCode import quorvan
    finally:
        for number, handler in own_handlers.items():
            if handler is not None:  # None: one set outside Python (the window's), which cannot be put back
                signal.signal(number, handler)
        for name, value in saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
    # TabloraApp.build sets the popups' background colour; tests open popups without the app.
    if quorvan.background_color is None:
        quorvan.background_color = quorvan.AppBackground.clear_color(quorvan.theme_main)
    return quorvan


def _fresh(value):
    """A deep copy of a plain container, so in-place changes can be undone; else _MISSING."""
    if isinstance(value, (dict, list, set)):
        try:
            return copy.deepcopy(value)
        except Exception:
            return _MISSING
    return _MISSING


def _snapshot(namespace):
    return {name: (value, _fresh(value)) for name, value in vars(namespace).items() if not name.startswith("__")}


def _restore(namespace, snapshot):
    for name in [n for n in vars(namespace) if not n.startswith("__") and n not in snapshot]:
        delattr(namespace, name)
    for name, (value, contents) in snapshot.items():
        if contents is not _MISSING:
            if isinstance(value, (dict, set)):
                value.clear()
                value.update(contents)
            else:
                value[:] = contents
        if vars(namespace).get(name, _MISSING) is not value:
            setattr(namespace, name, value)


# The names of the callables that carry work posted to the UI thread (src/toolkit/ui_thread.cpp,
# src/quorvan/round/round_control.cpp).
_POSTED_WORK = ("run_posted", "run_round_update")


def _drop_unrun_posts():
    """Cancels the UI-thread work a test posted and never ran: it would act on the next test's table."""
    from kivy.clock import Clock
    for event in Clock.get_events():
        callback = event.get_callback()
        if getattr(getattr(callback, "func", None), "__name__", None) in _POSTED_WORK:
            event.cancel()


@pytest.fixture
def quorvan(_imported_quorvan, site_server, tmp_path):
    module = _imported_quorvan
    screen = module.GameScreen
    module_state, screen_state = _snapshot(module), _snapshot(screen)
    module._UNSENT_RECORDS_PATH = str(tmp_path / ".unsent_records.dat")  # no test's outbox reaches the next
    client, client_language = module.api_client, module.api_client.language
    tables_before = set(site_server.world.tables)
    yield module
    abandon_background_calls()  # a call still on a worker would answer into the next test
    with site_server.world.lock:  # the friends panel lists the first 20 open tables of the world
        for table_id in set(site_server.world.tables) - tables_before:
            del site_server.world.tables[table_id]
    module._round_control.drop_round_resets()  # what follows a reset would act on the next test's table
    _drop_unrun_posts()
    client.language = client_language  # it follows the interface language
    _restore(screen, screen_state)
    _restore(module, module_state)


@pytest.fixture
def held(quorvan, site_server, monkeypatch):
    made = {"api": HeldAnswers(site_server, monkeypatch, quorvan),
            "site": HeldAnswers(site_server.http, monkeypatch, quorvan)}
    yield made
    for answers in made.values():
        answers.release()


class HeldPulse:
    """clear_game_state replaced by a pulse that lasts until release(): `steps` lists, in order,
    ("reset", ran on the UI thread) and what the test adds; `began` is set once the pulse waits.
    A pulse on the UI thread ends at once, as a wait there would hold every frame."""

    def __init__(self):
        import threading
        self.steps, self.began, self.released = [], threading.Event(), threading.Event()

    def __call__(self):
        import threading
        self.steps.append(("reset", threading.current_thread() is threading.main_thread()))
        if not self.steps[-1][1]:
            self.began.set()
            self.released.wait(30)

    def release(self):
        self.released.set()


@pytest.fixture
def held_pulse(quorvan, monkeypatch):
    pulse = HeldPulse()
    monkeypatch.setattr(quorvan, "clear_game_state", pulse)
    yield pulse
    pulse.release()


class FakeSound:
    """A loaded sound: what the application sets and calls on it goes to `events`."""

    def __init__(self, path, events):
        self.path, self.events = path, events
        self.loop, self.volume = False, 1.0

    def play(self):
        self.events.append(("play", self.path))

    def stop(self):
        self.events.append(("stop", self.path))

    def unload(self):
        self.events.append(("unload", self.path))


class FakeSoundLoader:
    """SoundLoader.load: a FakeSound for every path, none for the paths in `undecodable`."""

    def __init__(self):
        self.events = []
        self.undecodable = set()

    def load(self, filename):
        self.events.append(("load", filename))
        return None if filename in self.undecodable else FakeSound(filename, self.events)


@pytest.fixture
def sound_loader(quorvan, monkeypatch):
    loader = FakeSoundLoader()
    monkeypatch.setattr(quorvan, "SoundLoader", loader)
    return loader


@pytest.fixture
def rounds(quorvan):
    control = quorvan._round_control
    control.set_pace(0.01)
    yield control
    control.stop_rounds()
    assert control.wait_for_stopped_rounds(10.0)
    quorvan.shutdown_flag.clear()
    control.set_pace(1.0)


@pytest.fixture
def run_startup(tmp_path, site_server):
    return StartupRunner(tmp_path, site_server.url)
