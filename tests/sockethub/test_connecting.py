"""Where the managers connect and with what: address, header fields, fresh credentials at
every attempt, refused upgrades, and nothing secret in the log."""
import logging

import pytest

from .conftest import UNREACHABLE


def upgrades(game_server, path):
    return [r for r in game_server.http.requests if r.path == path and r.headers.get("upgrade") == "websocket"]


def test_building_connects_nothing(game_server, presence_manager, table_manager, recorder):
    presence_manager()
    table_manager()
    assert not recorder.wait(lambda: game_server.http.requests, timeout=0.3)


def test_presence_upgrade_carries_token_session_and_device(game_server, presence_manager, recorder, tokens):
    manager = presence_manager()
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected"])
    (request,) = upgrades(game_server, "/ws/presence/")
    assert request.headers["authorization"] == "Bearer " + tokens.access_token
    assert request.headers["x-session-id"] == manager._session_id
    assert request.headers["x-device-id"] == "device-1"
    assert request.query == {}
    assert tokens.refresh_calls == 1


def test_table_upgrade_carries_the_token_only(game_server, table_manager, table, recorder, tokens):
    table_manager().start()
    assert recorder.wait(lambda: "connected" in recorder.statuses())
    (request,) = upgrades(game_server, f"/ws/gametable/{table.table_id}/")
    assert request.headers["authorization"] == "Bearer " + tokens.access_token
    assert "x-session-id" not in request.headers and "x-device-id" not in request.headers


def test_each_attempt_takes_the_token_after_a_refresh(game_server, account, presence_manager, recorder, tokens):
    manager = presence_manager(ping_interval=0.2)
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected"])
    tokens.next_access = game_server.sign_in(account)[0]
    renewed = tokens.next_access
    game_server.presence[account.user_id][1].drop()
    assert recorder.wait(lambda: recorder.statuses() == ["connected", "reconnecting", "connected"])
    first, second = upgrades(game_server, "/ws/presence/")
    assert second.headers["authorization"] == "Bearer " + renewed != first.headers["authorization"]
    assert tokens.refresh_calls == 2


def test_session_id_is_read_at_each_attempt(game_server, account, presence_manager, recorder):
    manager = presence_manager(ping_interval=0.2)
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected"])
    manager._session_id = game_server.open_session(account, "device-1")
    game_server.presence[account.user_id][1].drop()
    assert recorder.wait(lambda: recorder.statuses()[-1:] == ["connected"] and len(recorder.statuses()) == 3)
    assert upgrades(game_server, "/ws/presence/")[-1].headers["x-session-id"] == manager._session_id


@pytest.mark.parametrize("case", ["no session", "other device", "unknown table", "not seated"])
def test_a_refused_upgrade_is_not_tried_again(case, game_server, presence_manager, table_manager, recorder, tokens,
                                              sockethub, api_client, caplog):
    caplog.set_level(logging.INFO, logger="quorvan")
    if case == "no session":
        manager, status = presence_manager(ping_interval=0.1, session=False), 403
    elif case == "other device":
        manager, status = presence_manager(ping_interval=0.1), 403
        manager.device_id = "device-2"
    elif case == "unknown table":
        manager, status = table_manager(ping_interval=0.1, table_id="t404"), 404
    else:
        other = game_server.add_account("bob@example.com", "correct horse")
        tokens.access_token = game_server.sign_in(other)[0]
        manager, status = table_manager(ping_interval=0.1), 403
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["closed"])
    assert not recorder.wait(lambda: len([r for r in game_server.http.requests if "upgrade" in r.headers]) > 1,
                             timeout=0.5)
    assert any(f"upgrade refused with status {status}" in r.getMessage() for r in caplog.records)


# The server refuses the access token (revoked, or the device's clock runs behind): the manager
# renews it once, whatever its local expiry says, and tries again; a renewal the server refuses
# ends the socket as "signed_out", one that cannot be made now is tried again later.
@pytest.mark.parametrize("kind", ["presence", "table"])
@pytest.mark.parametrize("renewals, statuses, attempts", [
    (["fresh"], ["connected", "reconnecting", "reconnecting", "connected"], 2),
    ([None], ["connected", "reconnecting", "reconnecting", "signed_out"], 1),
    ([UNREACHABLE, "fresh"], ["connected", "reconnecting", "reconnecting", "reconnecting", "connected"], 2),
    (["revoked"], ["connected", "reconnecting", "reconnecting", "signed_out"], 2),
], ids=["renewed", "renewal refused", "renewal later", "refused again"])
def test_a_refused_token_is_renewed_once(kind, renewals, statuses, attempts, game_server, account, table,
                                         presence_manager, table_manager, recorder, tokens, quick_reconnects, caplog):
    manager = presence_manager(ping_interval=0.2) if kind == "presence" else table_manager(ping_interval=0.2)
    path = "/ws/presence/" if kind == "presence" else f"/ws/gametable/{table.table_id}/"
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected"])
    refused = tokens.access_token
    game_server.tokens.revoke(refused)
    fresh = game_server.sign_in(account)[0]
    revoked = game_server.sign_in(account)[0]
    game_server.tokens.revoke(revoked)
    tokens.renewals = [{"fresh": fresh, "revoked": revoked}.get(r, r) for r in renewals]
    peer = game_server.presence[account.user_id][1] if kind == "presence" else game_server.table_peer(
        table.table_id, account.user_id)
    peer.drop()
    assert recorder.wait(lambda: recorder.statuses() == statuses)
    assert not recorder.wait(lambda: len(recorder.statuses()) > len(statuses), timeout=0.5)
    sent = [r.headers["authorization"] for r in upgrades(game_server, path)[1:]]
    assert sent[0] == "Bearer " + refused and len(sent) == attempts
    if statuses[-1] == "connected":
        assert sent[-1] == "Bearer " + fresh
    else:
        assert any("the access token was refused and could not be renewed" in r.getMessage() for r in caplog.records)
    assert tokens.renewal_calls == len(renewals)


def test_both_sockets_refused_together_renew_the_token_once(game_server, account, table, presence_manager,
                                                           table_manager, recorder, tokens, quick_reconnects):
    presence, table_socket = presence_manager(ping_interval=0.2), table_manager(ping_interval=0.2)
    presence.start()
    table_socket.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected", "connected"])
    game_server.tokens.revoke(tokens.access_token)
    tokens.renewals = [game_server.sign_in(account)[0]]
    game_server.presence[account.user_id][1].drop()
    game_server.table_peer(table.table_id, account.user_id).drop()
    # Either socket may come back first, and its partner's refusal may be reported after it.
    assert recorder.wait(lambda: recorder.statuses()[-1] == "connected"
                         and recorder.statuses().count("connected") == 4)
    assert tokens.renewal_calls == 1


@pytest.mark.parametrize("partner", ["the table socket", "a call"])
def test_a_socket_and_its_partner_refused_together_renew_the_token_once(partner, game_server, account, table,
                                                                       presence_manager, table_manager, recorder,
                                                                       tokens, quick_reconnects):
    # The first renewal is held until a second one is asked for, or for 1.5 s: the partner refused
    # meanwhile (a socket of its own, or a call from the client module) waits for it and takes its
    # token instead of renewing again.
    from QuorvCode.services import netclient
    presence = presence_manager(ping_interval=0.2)
    presence.start()
    if partner == "the table socket":
        table_manager(ping_interval=0.2).start()
    connected = 2 if partner == "the table socket" else 1
    assert recorder.wait(lambda: recorder.statuses() == ["connected"] * connected)
    game_server.tokens.revoke(tokens.access_token)
    tokens.renewals = [game_server.sign_in(account)[0], game_server.sign_in(account)[0]]
    renew = tokens.refresh_access_token

    def held_renewal():
        tokens.renewal_calls += 1
        recorder.wait(lambda: tokens.renewal_calls > 1, timeout=1.5)
        tokens.renewal_calls -= 1
        return renew()
    tokens.refresh_access_token = held_renewal
    game_server.presence[account.user_id][1].drop()
    if partner == "the table socket":
        game_server.table_peer(table.table_id, account.user_id).drop()
    else:
        game_server.script("GET", "/gameparams/", status=401, json={"detail": "token_not_valid"})
        client = netclient.NetClient(base_url=game_server.api_url, token_manager=tokens)
        assert client.request("GET", "/gameparams/").status_code == 200
    assert recorder.wait(lambda: recorder.statuses().count("connected") == 2 * connected, timeout=15)
    assert tokens.renewal_calls == 1


@pytest.mark.parametrize("kind, field, value", [
    ("presence", "X-Session-ID", "s1\r\nX-Injected: yes"),
    ("presence", "X-Device-ID", "device-1\0"),
    ("table", "Authorization", "token\nX-Injected: yes"),
])
def test_a_header_value_with_a_line_break_or_nul_is_never_sent(kind, field, value, game_server, presence_manager,
                                                                table_manager, recorder, tokens, caplog):
    manager = presence_manager() if kind == "presence" else table_manager()
    holder, name = {"X-Session-ID": (manager, "_session_id"), "X-Device-ID": (manager, "device_id"),
                    "Authorization": (tokens, "access_token")}[field]
    good = getattr(holder, name)
    setattr(holder, name, value)
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["closed"])
    assert [r for r in game_server.http.requests if "upgrade" in r.headers] == []
    assert [r.getMessage() for r in caplog.records if r.levelno == logging.ERROR] == [
        f"{kind.capitalize()} socket cannot connect: The socket header field {field} holds a line break"]
    # Not dead: with the field mended, the next start connects.
    setattr(holder, name, good)
    manager.start()
    assert recorder.wait(lambda: "connected" in recorder.statuses())


def test_no_token_reaches_the_log(game_server, presence_manager, recorder, tokens, caplog):
    caplog.set_level(logging.DEBUG, logger="quorvan")
    manager = presence_manager()
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["connected"])
    manager.stop()
    text = "\n".join(r.getMessage() for r in caplog.records)
    assert "presence/" in text and "Authorization" in text  # the line that names the fields
    assert tokens.access_token not in text and manager._session_id not in text


def test_the_socket_base_follows_the_rest_base_unless_given(sockethub, game_server, api_client, recorder, managers):
    manager = sockethub.PresenceWebSocketManager(api_client=api_client, device_id="device-1",
                                                 ping_interval=30, on_status=recorder.callback("status"),
                                                 socket_base=game_server.socket_url + "/elsewhere")
    managers.append(manager)
    manager.start()
    assert recorder.wait(lambda: recorder.statuses() == ["closed"])  # nothing listens there
    assert [r.path for r in game_server.http.requests] == ["/elsewhere/ws/presence/"]


def test_without_the_override_the_deployment_socket_base_is_used(sockethub, api_client, recorder, managers,
                                                                  monkeypatch, caplog):
    import json
    import os
    import QuorvCode
    with open(os.path.join(os.path.dirname(QuorvCode.__file__), "data", "deployment.json"), encoding="utf-8") as f:
        configured = json.load(f)["ws_base"]
    monkeypatch.delenv("QUORVAN_WEB_BASE")
    caplog.set_level(logging.DEBUG, logger="quorvan")
    manager = sockethub.PresenceWebSocketManager(api_client=api_client, device_id="d", ping_interval=30,
                                                 on_status=recorder.callback("status"))
    managers.append(manager)
    manager.start()
    assert recorder.wait(lambda: any("connecting to" in r.getMessage() for r in caplog.records))
    assert any(r.getMessage().startswith(f"Presence socket connecting to {configured}/ws/presence/ ")
               for r in caplog.records)


@pytest.mark.parametrize("interval, error", [(0, ValueError), (-3, ValueError), (float("nan"), ValueError),
                                             ("soon", TypeError)])
def test_a_bad_ping_interval_is_refused_at_once(sockethub, api_client, interval, error):
    with pytest.raises(error, match="ping_interval"):
        sockethub.PresenceWebSocketManager(api_client=api_client, device_id="d", ping_interval=interval)
