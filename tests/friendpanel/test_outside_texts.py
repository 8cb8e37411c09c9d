"""The server's texts at a hostile length in the friends panel, over the stand-in server: names
in the rows cut to 20 code points, a table host's address to 64, the server's notices on the
info line to 80, each ending in "…" inside the panel's own words."""
import pytest

from friendpanel.conftest import listed, rows

WIDE = "W" * 5000
FACES = "😀" * 5000
REFUSAL = "Refused. " * 600
ADDRESS = "a" * 5000 + "@example.com"


def cut(text, length):
    return text[:length - 1] + "…"


def user(user_id, nickname, email="x@example.com"):
    return {"id": user_id, "nickname": nickname, "email": email, "current_level": 3}


def test_the_rows_show_names_cut(make_panel, game_server):
    game_server.script("GET", "/friends/", json={"friends": [user(2, FACES), user(3, "", ADDRESS)], "tables": {}})
    game_server.script("GET", "/friends/inbox/", json={"items": [{"id": 9, "from_user": user(4, WIDE)}]})
    game_server.script("GET", "/friends/outbox/", json={"items": [{"id": 10, "to_user": user(5, None, WIDE)}]})
    panel = make_panel()
    assert listed(panel) == [("friend", cut(FACES, 20) + " (Level: 3)"), ("friend", cut(ADDRESS, 20) + " (Level: 3)"),
                             ("inbox", cut(WIDE, 20) + " (Level: 3)"), ("outbox", cut(WIDE, 20) + " (Level: 3)")]


def test_a_table_row_shows_its_hosts_name_cut(make_panel, filled, game_server):
    game_server.script("GET", "/friends/", json={"friends": [], "tables": {
        "t1": {"table_status": "waiting", "host_id": 3, "host_nickname": FACES, "host_email": "c@example.com"}}})
    panel = make_panel()
    panel.select_table()
    filled(panel)
    [row] = rows(panel)
    assert row.name_label.text == "Table host: " + cut(FACES, 20) + " "


@pytest.mark.parametrize("path", ["/friends/", "/friends/inbox/"])
def test_a_failed_load_shows_the_servers_text_cut(make_panel, game_server, path):
    game_server.script("GET", path, status=503, json={"message": REFUSAL})
    assert make_panel().info_label.text == cut(REFUSAL, 80)


def test_a_refused_request_shows_the_servers_text_cut(make_panel, filled, game_server):
    game_server.script("POST", "/friends/request/", status=400, json={"message": FACES})
    panel = make_panel()
    panel.email_input.text = "bo@example.com"
    panel._on_send()
    filled(panel)
    assert panel.info_label.text == cut(FACES, 80)


def send_for_the_host(panel, players, address):
    panel._on_send(players["Cy"].user_id, address)


def send_as_typed(panel, players, address):
    panel.email_input.text = address
    panel._on_send()


@pytest.mark.parametrize("send, address", [(send_for_the_host, ADDRESS), (send_as_typed, "a" * 300 + "@example.com")],
                         ids=["table host", "typed"])  # the field takes 2000 characters
def test_an_address_is_sent_whole_and_shown_cut(make_panel, filled, game_server, players, popups, send, address):
    panel = make_panel()
    send(panel, players, address)
    filled(panel)
    assert [r.json()["email"] for r in game_server.requests_to("/friends/request/")] == [address]
    assert panel.info_label.text == "User " + cut(address, 64) + " not found"
    (popup,) = popups()
    assert [w.text for w in popup.content.children if w.text][-1] == (
        "User " + cut(address, 64) + " has not registered yet.\nPlease send invitation first.")


def drawn(panel):
    """The list's label texts, each drawn as a frame would draw it."""
    from kivy.uix.label import Label
    texts = []
    for row in rows(panel):
        for label in row.walk():
            if isinstance(label, Label):
                label.texture_update()  # a text that cannot be encoded fails here
                texts.append(label.text)
    return texts


def test_lone_surrogates_and_control_characters_are_drawn_replaced(make_panel, filled, game_server):
    # The stand-in writes its JSON with escapes, as a server does: "\ud800" comes as its escape.
    game_server.script("GET", "/friends/", json={"friends": [user(2, "Bo\ud800\x00x")], "tables": {
        "t1": {"table_status": "waiting", "host_id": 3, "host_nickname": "Cy\udfff\x07", "host_email": ""}}})
    game_server.script("GET", "/friends/inbox/", json={"items": [{"id": 9, "from_user": user(4, "\udc80Dee\u2028!")}]})
    panel = make_panel()
    # ascii(): a test report cannot carry a lone surrogate
    assert ascii(listed(panel)) == ascii([("friend", "Bo\ufffdx (Level: 3)"), ("inbox", "\ufffdDee ! (Level: 3)")])
    drawn(panel)
    panel.select_table()
    filled(panel)
    assert "Table host: Cy\ufffd " in drawn(panel)
