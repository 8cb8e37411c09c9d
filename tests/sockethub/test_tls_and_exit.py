"""wss with the server client's CA bundle, a busy table socket over wss, a stalled upgrade that
never holds the GIL, and a process that exits while its sockets are open."""
import os
import socket
import subprocess
import sys
import threading
import time
from types import SimpleNamespace

import certifi
import pytest

from support.certificates import self_signed_certificate, tls_server_context
from support.gameserver import GameServer
from support.gameserver.world import Table
from support.threads import Ticker

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


@pytest.fixture(scope="module")
def certificate(tmp_path_factory):
    return self_signed_certificate(tmp_path_factory.mktemp("wss"))


@pytest.fixture
def tls_server(certificate, monkeypatch):
    server = GameServer(ssl_context=tls_server_context(certificate))
    monkeypatch.setenv("QUORVAN_WEB_BASE", server.url)
    yield server
    server.close()


@pytest.fixture
def tls_account(tls_server):
    account = tls_server.add_account("tls@example.com", "correct horse")
    client = SimpleNamespace(base_url=tls_server.api_url, token_manager=SimpleNamespace(
        access_token=tls_server.sign_in(account)[0], refresh_if_needed=lambda: True))
    return account, client


@pytest.fixture
def tls_presence(sockethub, tls_server, tls_account, recorder, managers):
    account, client = tls_account
    manager = sockethub.PresenceWebSocketManager(api_client=client, device_id="device-1", ping_interval=0.3,
                                                 on_status=recorder.callback("status"))
    manager._session_id = tls_server.open_session(account, "device-1")
    managers.append(manager)
    return manager


def test_wss_with_the_named_bundle_connects(tls_presence, certificate, recorder, monkeypatch):
    monkeypatch.setenv("REQUESTS_CA_BUNDLE", str(certificate[0]))
    assert tls_presence.api_client.base_url.startswith("https://")
    tls_presence.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected"])


def test_an_untrusted_certificate_never_connects(tls_presence, recorder, monkeypatch, caplog):
    monkeypatch.setenv("REQUESTS_CA_BUNDLE", certifi.where())
    tls_presence.start()
    assert recorder.wait(lambda: recorder.statuses().count("reconnecting") >= 2)
    assert "connected" not in recorder.statuses()
    assert any("certificate verify failed" in r.getMessage() for r in caplog.records)


def test_a_busy_table_socket_over_wss_loses_nothing(sockethub, tls_server, tls_account, certificate, recorder,
                                                     managers, monkeypatch):
    """Frames both ways at once, the server's from three threads: each TLS connection of the
    stand-in is used by one thread at a time, so none is dropped and nothing is lost."""
    monkeypatch.setenv("REQUESTS_CA_BUNDLE", str(certificate[0]))
    account, client = tls_account
    with tls_server.world.lock:
        tls_server.world.tables["t5"] = Table("t5", account.user_id, seats={account.user_id: 0})
    manager = sockethub.GameTableWebSocketManager(api_client=client, table_id="t5", ws_path_tpl="/ws/gametable/t5/",
                                                  ping_interval=5, on_status=recorder.callback("status"),
                                                  on_event=recorder.callback("event"))
    managers.append(manager)
    manager.start()
    assert recorder.wait(lambda: tls_server.table_peer("t5", account.user_id) is not None)
    peer = tls_server.table_peer("t5", account.user_id)
    count = 2000

    def notify(sender):
        for n in range(count):
            peer.notify("load", sender=sender, n=n)
            time.sleep(0.0005)
    senders = [threading.Thread(target=notify, args=(name,)) for name in ("a", "b", "c")]
    for sender in senders:
        sender.start()
    for n in range(count):
        manager.play_cards([["A", "♠"]] * (n % 5 + 1))
        time.sleep(0.0005)
    for sender in senders:
        sender.join()

    def heard(sender):
        return [data["n"] for kind, data in recorder.events() if kind == "notify" and data.get("sender") == sender]
    assert recorder.wait(lambda: [len(heard(name)) for name in "abc"] == [count] * 3, timeout=10)
    assert [heard(name) for name in "abc"] == [list(range(count))] * 3
    assert recorder.wait(lambda: len(peer.received) == count)
    assert [len(message["data"]["cards"]) for message in peer.received] == [n % 5 + 1 for n in range(count)]
    assert recorder.statuses() == ["connected"]


@pytest.fixture
def stalled_listener():
    """Accepts connections and never answers: an upgrade that stalls."""
    listener = socket.create_server(("127.0.0.1", 0))
    accepted = []
    done = threading.Event()

    def run():
        listener.settimeout(0.05)
        while not done.is_set():
            try:
                accepted.append(listener.accept()[0])
            except (socket.timeout, TimeoutError):
                pass
    thread = threading.Thread(target=run, daemon=True)
    thread.start()
    yield listener.getsockname()[1], accepted
    done.set()
    thread.join()
    for conn in accepted:
        conn.close()
    listener.close()


def test_a_stalled_upgrade_holds_no_thread_but_its_own(sockethub, api_client, stalled_listener, recorder, managers):
    port, accepted = stalled_listener
    manager = sockethub.PresenceWebSocketManager(api_client=api_client, device_id="d", ping_interval=30,
                                                 on_status=recorder.callback("status"),
                                                 socket_base=f"ws://127.0.0.1:{port}")
    managers.append(manager)
    with Ticker() as ticker:
        started = time.monotonic()
        manager.start()
        assert time.monotonic() - started < 0.25  # far below any wait for the stalled upgrade
        assert recorder.wait(lambda: accepted)
        time.sleep(0.3)
    assert ticker.ticks > 100
    started = time.monotonic()
    manager.stop()
    assert time.monotonic() - started < 0.25
    assert recorder.statuses() == []


CLIENT = """
import sys, time
from types import SimpleNamespace
from QuorvCode.services import sockethub
url, token, session = sys.argv[1:4]
statuses = []
client = SimpleNamespace(base_url=url, token_manager=SimpleNamespace(access_token=token, refresh_if_needed=lambda: True))
manager = sockethub.PresenceWebSocketManager(api_client=client, device_id="device-1", on_status=statuses.append,
                                             on_event=lambda ev: time.sleep(0.5))
manager._session_id = session
manager.start()
deadline = time.monotonic() + 10
while "connected" not in statuses and time.monotonic() < deadline:
    time.sleep(0.01)
print("connected" if "connected" in statuses else "never connected", flush=True)
"""


def test_a_clean_exit_while_connected(game_server, account, tokens):
    session = game_server.open_session(account, "device-1")
    process = subprocess.Popen([sys.executable, "-c", CLIENT, game_server.api_url, tokens.access_token, session],
                               cwd=ROOT, env={**os.environ, "QUORVAN_WEB_BASE": game_server.url}, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    assert process.stdout.readline().strip() == "connected"
    game_server.notify(account.user_id, "busy")  # the handler is still sleeping at exit
    out, err = process.communicate(timeout=20)
    assert process.returncode == 0, err
    assert err == ""
    (peer,) = game_server.presence_history
    assert peer.closed.wait(5) and peer.close_code == 1000
