"""Names and server texts at a hostile length in the popups of online play: the invitation and
the join request from the presence socket, the mute list and the mute's refusals. Each is cut
to what its place holds (a name to 20 code points, a notice to 80, ending in "…"); the texts
the popups put around them stay whole."""
import types

import pytest

from quorvan.popup_desk import buttons_of, tap

WIDE = "W" * 5000
FACES = "😀" * 5000
REFUSAL = "Refused. " * 600


def cut(text, length):
    return text[:length - 1] + "…"


def presence(event, **data):
    return types.SimpleNamespace(type="notify", data={"event": event, **data})


@pytest.mark.parametrize("message, text", [
    (presence("table.invite", host_id=7, host_name=WIDE, table_id="t1"),
     cut(WIDE, 20) + " is inviting you to play together! \nDo you want to join?"),
    (presence("table.join_request", request_id="r1", requester_nickname=FACES),
     cut(FACES, 20) + " requests to join your table! \nDo you approve?"),
], ids=["invitation", "join_request"])
def test_a_presence_popup_shows_the_name_cut(quorvan, desk, message, text):
    quorvan.on_ws_event(message)
    desk.settle()
    [popup] = desk.popups()
    assert popup.content.children[-1].text == text


def spinner_of(popup):
    return next(w for w in popup.walk(restrict=True) if type(w).__name__ == "StyledSpinner")


def test_the_mute_list_shows_names_cut_and_mutes_the_chosen_player(quorvan, desk, online):
    online.sign_in(online.ada)
    players = {WIDE: online.bo.user_id, FACES: online.cy.user_id}
    online.server.script("GET", "/table/t1/human_players/", status=200, json={"ok": True, "players": players})
    quorvan.open_mute_popup(None)
    desk.settle()
    [popup] = desk.popups()
    spinner = spinner_of(popup)
    assert list(spinner.values) == [cut(WIDE, 20), cut(FACES, 20)]
    spinner.text = cut(FACES, 20)
    tap(buttons_of(popup)[-2])
    desk.settle()
    assert online.table.muted == {online.cy.user_id: cut(FACES, 20)}


@pytest.mark.parametrize("refused", ["listing", "muting"])
def test_a_refusal_from_the_server_is_shown_cut(quorvan, desk, online, refused):
    online.sign_in(online.ada)
    if refused == "listing":
        online.server.script("GET", "/table/t1/human_players/", status=404, json={"ok": False, "error": REFUSAL})
        quorvan.open_mute_popup(None)
    else:
        online.server.script("POST", "/table/t1/mute_player/", status=403, json={"error": REFUSAL})
        quorvan.open_mute_popup(None)
        desk.settle()
        tap(buttons_of(desk.popups()[0])[-2])
    desk.settle()
    assert desk.message == cut(REFUSAL, 80)
