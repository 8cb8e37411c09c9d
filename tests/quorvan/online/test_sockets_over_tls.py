"""The application's sockets over wss when the stand-in ends them: once a close frame came, its
code decides, whether TLS then ends with close_notify or is cut without it; a connection cut
without a close frame is opened again."""
import time

import pytest

from support.gameserver.players import ScriptedPlayer
from support.signed_in import FakeTokenStore

from .conftest import until

# Real seconds: more than two back-off delays of the sockets (1 s, then 2 s).
WATCH = 3.5


def watch(clock, seconds=WATCH):
    """Steps the clock, as a running application would, for `seconds` of real time."""
    end = time.monotonic() + seconds
    until(clock, lambda: time.monotonic() >= end)


@pytest.fixture
def app_server(site_over_tls):
    return site_over_tls


def presence_peers(server, device):
    return [peer for peer in server.presence_history if peer.request.headers.get("x-device-id") == device]


def table_upgrades(server, table):
    return server.http.requests_to(f"/ws/gametable/{table.table_id}/")


@pytest.mark.parametrize("site_over_tls", [False, True], ids=["tls_cut", "close_notify"], indirect=True)
def test_a_sign_in_elsewhere_signs_out_with_the_popup_for_good(quorvan, at_a_friends_table, app_server, clock, monkeypatch,
                                                              caplog):
    popups = []
    monkeypatch.setattr(quorvan, "open_warning_popup", lambda *args: popups.append(args))
    me, _, _ = at_a_friends_table
    device = quorvan.ws_mgr.device_id
    elsewhere = ScriptedPlayer(app_server, me)
    elsewhere.start(table=False)
    try:
        until(clock, lambda: popups, seconds=10)
        watch(clock)
        assert popups == [("Multiple Login",
                           "You have been logged out due to \nlatest login from another device or browser.")]
        assert quorvan.IS_LOGGED_IN is False and quorvan.table_ws is None
        assert len(presence_peers(app_server, device)) == 1  # never opened again
        assert app_server.presence[me.user_id][1].request.headers["x-device-id"] != device
        assert not [r.getMessage() for r in caplog.records if "reconnecting" in r.getMessage()]
    finally:
        elsewhere.stop()


def dissolve(server, table, host):
    from QuorvCode.services import netclient
    client = netclient.NetClient(base_url=server.api_url, token_manager=FakeTokenStore(server.api_url,
                                                                                       *server.sign_in(host)))
    client.leave_game_table(table_id=table.table_id)


@pytest.mark.parametrize("socket, ending, reopened", [
    ("table", "host leaves: table_dissolved, close 1000", False),
    ("table", "cut without a close frame", True),
    ("presence", "cut without a close frame", True),
])
def test_a_socket_the_server_ends(quorvan, at_a_friends_table, app_server, clock, socket, ending, reopened):
    me, host, table = at_a_friends_table
    device = quorvan.ws_mgr.device_id

    def connections():
        return len(table_upgrades(app_server, table) if socket == "table" else presence_peers(app_server, device))
    if ending.startswith("host leaves"):
        dissolve(app_server, table, host)
    elif socket == "table":
        app_server.table_peer(table.table_id, me.user_id).drop()
    else:
        app_server.presence[me.user_id][1].drop()
    watch(clock)
    assert connections() == (2 if reopened else 1)
    assert quorvan.IS_LOGGED_IN is True
