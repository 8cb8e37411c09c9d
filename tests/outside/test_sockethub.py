"""The socket managers keep their callers' arguments; sending needs the socket engine."""
import pytest

from QuorvCode.services import sockethub


def presence(**changes):
    arguments = dict(api_client="client", device_id="device-1", ws_path="/ws/presence/", ping_interval=30,
                     on_status=print, on_event=len, on_kicked=repr)
    arguments.update(changes)
    return sockethub.PresenceWebSocketManager(**arguments)


def table():
    return sockethub.GameTableWebSocketManager(api_client="client", table_id="t7", ws_path_tpl="/ws/gametable/t7/",
                                               ping_interval=70, on_status=print, on_event=len)


def test_managers_keep_their_arguments():
    manager = presence()
    assert (manager.api_client, manager.device_id, manager.ws_path, manager.ping_interval) == (
        "client", "device-1", "/ws/presence/", 30)
    assert (manager.on_status, manager.on_event, manager.on_kicked) == (print, len, repr)
    assert manager._session_id is None
    manager._session_id = "session-3"
    assert manager._session_id == "session-3"
    assert (table().table_id, table().ws_path_tpl, table().ping_interval) == ("t7", "/ws/gametable/t7/", 70)


def test_arguments_are_taken_by_name_only():
    with pytest.raises(TypeError):
        sockethub.PresenceWebSocketManager("client", "device-1", "/ws/presence/", 30, print, len, repr)
    with pytest.raises(TypeError):
        presence(unknown=1)


@pytest.mark.parametrize("make, operation, args", [
    (presence, "start", ()),
    (table, "start", ()),
    (table, "start_game", ()),
    (table, "call_card", ("♠", 2)),
    (table, "anti_call", ()),
    (table, "anti_call", ("BJ",)),
    (table, "put_down_bottom", (False, [], {})),
    (table, "play_cards", ([("7", "♠")],)),
    (table, "stop_game", ()),
])
def test_sending_says_the_engine_is_missing(make, operation, args):
    with pytest.raises(NotImplementedError, match="socket engine"):
        getattr(make(), operation)(*args)


def test_closing_what_was_never_opened_does_nothing():
    assert presence().stop() is None
    assert table().disconnect() is None
