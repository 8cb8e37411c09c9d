"""Ids in request paths: every call that puts one in its path sends it as one segment, which a
server that decodes the path once routes to the call's own endpoint with the id as itself; an id
that such a reading would move elsewhere is refused, nothing is sent and the call fails as it
fails offline."""
import pytest

from support.request_targets import ESCAPING_IDS, KEPT_IDS, routed_path


def fixed(text):
    return {"ok": False, "message": "", "error": text}


UNEXPECTED = "An unexpected error occurred."

CALLS = [
    # call, arguments after the id, the path around the id, the result for a refused id
    ("join_game_table", (), "/api/table/join/", "/", fixed("Failed to join game table.")),
    ("leave_game_table", (), "/api/table/leave/", "/", fixed("Failed to leave game table.")),
    ("decline_game_table", (3, "Ada"), "/api/table/decline/", "/", fixed("Failed to decline game table.")),
    ("request_join_game_table", ("Ada",), "/api/table/request-join/", "/",
     fixed("Failed to request join game table.")),
    ("respond_join_request", ("approve",), "/api/table/respond-join/", "/",
     fixed("Failed to respond to join request.")),
    ("send_table_message", ("Ada", "hi"), "/api/table/chat/", "/", fixed(UNEXPECTED)),
    ("get_table_human_players", (), "/api/table/", "/human_players/",
     {"ok": False, "players": [], "error": UNEXPECTED}),
    ("mute_table_player", (3, "Bo"), "/api/table/", "/mute_player/",
     {"ok": False, "muted": False, "error": UNEXPECTED}),
    ("get_google_client_id", (), "/api/auth/gclientid/", "/", None),
    ("get_apple_client_id", (), "/api/auth/aclientid/", "/", None),
]
CALL_IDS = [call for call, *_ in CALLS]


def refusals(errors):
    return [line for line in errors() if line.startswith("Refused identifier")]


@pytest.mark.parametrize("call, args, start, end, refused", CALLS, ids=CALL_IDS)
@pytest.mark.parametrize("outside_id", KEPT_IDS, ids=range(len(KEPT_IDS)))
def test_an_id_reaches_its_endpoint_as_itself(client, game_server, errors, call, args, start, end, refused,
                                              outside_id):
    getattr(client, call)(outside_id, *args)
    (sent,) = game_server.http.requests
    assert routed_path(sent) == start + outside_id + end
    assert refusals(errors) == []


@pytest.mark.parametrize("call, args, start, end, refused", CALLS, ids=CALL_IDS)
@pytest.mark.parametrize("outside_id", ESCAPING_IDS + [""], ids=range(len(ESCAPING_IDS) + 1))
def test_an_id_a_decode_would_move_is_never_sent(client, game_server, errors, call, args, start, end, refused,
                                                 outside_id):
    assert getattr(client, call)(outside_id, *args) == refused
    assert game_server.http.requests == []
    assert refusals(errors) == [f"Refused identifier for a request path: {outside_id!r}"]


@pytest.mark.parametrize("outside_id, segment", [
    ("t.4", "t.4"), ("t~1_-", "t~1_-"), (17, "17"), (1.5, "1.5"), ("a b", "a%20b"), ("é", "%C3%A9"),
    ("%2e%2e", "%252e%252e"), ("..%2F..%2Fx", "..%252F..%252Fx"), ("t1?x=1#f", "t1%3Fx%3D1%23f"),
    ("\ud800", "%ED%A0%80"),
])
def test_an_id_is_percent_encoded_but_for_the_unreserved_characters(client, game_server, outside_id, segment):
    client.join_game_table(outside_id)
    (sent,) = game_server.http.requests
    assert sent.path == f"/api/table/join/{segment}/"
