"""Socket managers against the stand-in game server: a signed-in account with a session,
an api client double holding a token store double, and a recorder of the callbacks."""
import threading
import time
from types import SimpleNamespace

import pytest


# A renewal the store could not make now (no answer from the server): it keeps both tokens.
UNREACHABLE = "unreachable"


class Tokens:
    """The token store members the managers use; counts refresh_if_needed calls. Each forced
    renewal (refresh_access_token) takes the next of `renewals`: a new access token, UNREACHABLE,
    or None for a refused refresh, after which the store is signed out, as the real one is."""

    def __init__(self, access):
        self.access_token = access
        self.refresh_token = "refresh-token"
        self.refresh_calls = 0
        self.next_access = None  # handed out by the next refresh when set
        self.renewals = []
        self.renewal_calls = 0

    def refresh_if_needed(self):
        self.refresh_calls += 1
        if self.next_access is not None:
            self.access_token, self.next_access = self.next_access, None
        return bool(self.access_token)

    def refresh_access_token(self):
        self.renewal_calls += 1
        outcome = self.renewals.pop(0) if self.renewals else None
        if outcome is None:
            self.access_token = self.refresh_token = ""
            return False
        if outcome == UNREACHABLE:
            return False
        self.access_token = outcome
        return True

    def get_refresh_token(self):
        return self.refresh_token


class Recorder:
    """Every callback call as (name, args, thread), in order; wait() polls for a condition."""

    def __init__(self):
        self.calls = []
        self._lock = threading.Lock()

    def callback(self, name, action=None):
        def call(*args):
            with self._lock:
                self.calls.append((name, args, threading.current_thread()))
            if action is not None:
                action(*args)
        return call

    def of(self, name):
        with self._lock:
            return [args for n, args, _ in self.calls if n == name]

    def events(self):
        return [(ev.type, ev.data) for (ev,) in self.of("event")]

    def statuses(self):
        return [status for (status,) in self.of("status")]

    # A generous default: a wait ends as soon as its state holds, and a loaded machine is slow.
    @staticmethod
    def wait(condition, timeout=30.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if condition():
                return True
            time.sleep(0.01)
        return condition()


@pytest.fixture
def sockethub():
    from QuorvCode.services import sockethub
    return sockethub


@pytest.fixture
def quick_reconnects(sockethub, monkeypatch):
    """Reconnection delays of 50 ms doubling up to 200 ms, for managers started afterwards."""
    monkeypatch.setattr(sockethub, "_reconnect_first_delay", 0.05, raising=False)
    monkeypatch.setattr(sockethub, "_reconnect_delay_cap", 0.2, raising=False)


@pytest.fixture
def account(game_server):
    return game_server.add_account("ada@example.com", "correct horse", nickname="Ada")


@pytest.fixture
def tokens(game_server, account):
    return Tokens(game_server.sign_in(account)[0])


@pytest.fixture(autouse=True)
def local_web_base(game_server, monkeypatch):
    """The sockets follow the stand-in, as a local run points the application at it."""
    monkeypatch.setenv("QUORVAN_WEB_BASE", game_server.url)


@pytest.fixture
def api_client(game_server, tokens):
    return SimpleNamespace(base_url=game_server.api_url, token_manager=tokens)


@pytest.fixture
def recorder():
    return Recorder()


@pytest.fixture
def managers():
    """Keeps every manager a test makes and stops it afterwards."""
    made = []
    yield made
    for manager in made:
        (manager.stop if hasattr(manager, "stop") else manager.disconnect)()


@pytest.fixture
def presence_manager(sockethub, game_server, account, api_client, recorder, managers):
    def make(ping_interval=30, on_event=None, on_kicked=None, session=True, device_id="device-1", client=None):
        manager = sockethub.PresenceWebSocketManager(
            api_client=client or api_client, device_id=device_id, ws_path="/ws/presence/",
            ping_interval=ping_interval, on_status=recorder.callback("status"),
            on_event=on_event or recorder.callback("event"), on_kicked=on_kicked or recorder.callback("kicked"))
        if session:
            manager._session_id = game_server.open_session(account, device_id)
        managers.append(manager)
        return manager
    return make


@pytest.fixture
def table(game_server, account):
    with game_server.world.lock:
        from support.gameserver.world import Table
        table = Table("t90", account.user_id, seats={account.user_id: 0})
        game_server.world.tables[table.table_id] = table
    return table


@pytest.fixture
def table_manager(sockethub, table, api_client, recorder, managers):
    def make(ping_interval=70, on_event=None, client=None, table_id=None):
        table_id = table_id or table.table_id
        manager = sockethub.GameTableWebSocketManager(
            api_client=client or api_client, table_id=table_id, ws_path_tpl=f"/ws/gametable/{table_id}/",
            ping_interval=ping_interval, on_status=recorder.callback("status"),
            on_event=on_event or recorder.callback("event"))
        managers.append(manager)
        return manager
    return make
