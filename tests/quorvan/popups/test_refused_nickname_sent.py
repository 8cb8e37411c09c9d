"""A nickname the game refused from the profile keeps the local one for this device's display:
the table's popups that name the player to the server must not send that local value as the
player's name."""
import pytest

from quorvan.app.session_fakes import FakeClient
from quorvan.popup_desk import buttons_of, tap


def only_popup(desk):
    desk.settle()
    [popup] = desk.popups()
    return popup


def send_a_message(quorvan, desk, online):
    quorvan.open_chat_popup(None)
    popup = only_popup(desk)
    popup.content.children[-1].text = "hello"
    tap(buttons_of(popup)[0])
    desk.settle()
    return [line["sender_nickname"] for line in online.table.chat]


def decline_an_invitation(quorvan, desk, online):
    quorvan.on_table_invite_popup(host_id=online.ada.user_id, host_name="Ada", table_id="t1")
    buttons_of(only_popup(desk))[1].dispatch("on_release")
    desk.settle()
    return [declined["user_nickname"] for declined in online.table.declined]


def ask_to_join(quorvan, desk, online):
    from support.gameserver.world import Table
    online.world.tables["t9"] = Table("t9", online.ada.user_id, seats={online.ada.user_id: 0})
    quorvan.GameScreen.game_app.root.join_table_callback(table_id="t9")
    desk.settle()
    return [request.nickname for request in online.world.join_requests.values() if request.table_id == "t9"]


@pytest.mark.parametrize("send", [send_a_message, decline_an_invitation, ask_to_join],
                         ids=["table message", "next time", "join request"])
def test_the_local_nickname_kept_over_a_refused_one_is_not_sent_as_the_players_name(quorvan, desk, online,
                                                                                     monkeypatch, send):
    online.sign_in(online.bo)
    quorvan.params["nickname"] = "Xavier"  # the device's nickname: another account's, or the default
    monkeypatch.setattr(quorvan, "save_params", lambda params: None)
    quorvan.update_local_params({"nickname": "B" * 150}, FakeClient([]))  # Bo's own, refused
    assert quorvan.params["nickname"] == "Xavier"
    assert "Xavier" not in send(quorvan, desk, online)
