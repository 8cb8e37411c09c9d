"""Names, chat lines and figures from the table and presence sockets reach the table's labels cut
to what their place holds (a name to 20 code points, a chat line to 100, a score to 8, each
ending in "…"), while the texts the game puts around them stay whole. A label of megabytes
freezes the table or ends the process; these hostile texts are long enough to show the cut."""
import types

import pytest

H = "♥"
WIDE = "W" * 5000
FACES = "😀" * 5000  # one code point each, two UTF-16 units
CHAT = "Hello there! " * 400


def cut(text, length):
    return text[:length - 1] + "…"


def table(event, **data):
    return {"type": "notify", "data": {"event": event, **data}}


def seat_update(action, nickname):
    return {"type": "table_seat_update", "data": {"nickname": nickname, "action": action, "seat_no": 1}}


def presence(event, **data):
    return types.SimpleNamespace(type="notify", data={"event": event, **data})


@pytest.fixture
def seated(quorvan, seat_user):
    """The user at seat 2 of the table it manages; the popups and turns recorded."""
    quorvan.suit_names = {H: "Hearts"}
    return seat_user(2, True, "on_play_cards", "on_enter_table", "on_table_invite_popup", "on_join_request_popup")


@pytest.mark.parametrize("handler, message, line", [
    ("on_table_ws_event", table("table.chat_message", sender_name=WIDE, message=CHAT),
     cut(WIDE, 20) + " says: " + cut(CHAT, 100)),
    ("on_table_ws_event", table("table.chat_message", sender_name="Bo", message=FACES), "Bo says: " + cut(FACES, 100)),
    ("on_table_ws_event", table("table.mute_message", muted_name=FACES), "Player " + cut(FACES, 20) + " has been muted."),
    ("on_table_ws_event", table("card.called", host_player=1, nickname=WIDE, called_suit=H),
     cut(WIDE, 20) + " called the card and is the host of this round."),
    ("on_table_ws_event", table("anti_call.called", player=1, nickname=WIDE, anti_called_trump=H),
     cut(WIDE, 20) + " anti-called trump suit: Hearts."),
    ("on_table_ws_event", seat_update("joined", WIDE), cut(WIDE, 20) + " joined the table."),
    ("on_table_ws_event", seat_update("left", FACES), cut(FACES, 20) + " left the table."),
    ("on_ws_event", presence("invite.declined", user_nickname=WIDE), cut(WIDE, 20) + " chooses not to join this time."),
    ("on_ws_event", presence("table.join_request_result", decision="reject", host_nickname=FACES),
     cut(FACES, 20) + " rejected your join request."),
    # Handed over as they are, not read from JSON: the display makes them drawable itself.
    ("on_table_ws_event", table("table.chat_message", sender_name="Nu\x00ll", message="before\x00after"),
     "Null says: beforeafter"),
    ("on_table_ws_event", table("table.chat_message", sender_name="Bo\ud800", message="a\x1bb\u2028c\x7f"),
     "Bo\ufffd says: ab c"),
    ("on_ws_event", presence("invite.declined", user_nickname="\udfffEd\x07"),
     "\ufffdEd chooses not to join this time."),
], ids=["chat", "chat_faces", "muted", "called", "anti_called", "joined", "left", "declined", "rejected", "chat_nul",
        "chat_surrogate", "declined_surrogate"])
def test_a_socket_notice_shows_outside_texts_cut(quorvan, seated, clock, handler, message, line):
    getattr(quorvan, handler)(message)
    clock.step(0.1)
    assert ascii(seated.root.message_label.text) == ascii(line)  # a report cannot carry a lone surrogate


def test_a_long_chat_line_within_the_limit_is_shown_whole(quorvan, seated, clock):
    quorvan.on_table_ws_event(table("table.chat_message", sender_name="W" * 20, message="x" * 100))
    clock.step(0)
    assert seated.root.message_label.text == "W" * 20 + " says: " + "x" * 100


@pytest.mark.parametrize("drawing, message, label, text", [
    ("update_player_local_display",
     {"type": "table_state", "data": {"seats": {"1": {"user_id": 8, "nickname": WIDE, "avatar": None,
                                                       "title_level": 2}}}},
     lambda root: root.player_name_label[3], cut(WIDE, 20)),
    ("update_player_local_display", seat_update("joined", FACES), lambda root: root.player_name_label[3],
     cut(FACES, 20)),
    ("update_player_local_display", seat_update("joined", "Mo\ud800\x00"), lambda root: root.player_name_label[3],
     "Mo\ufffd"),
    ("update_score_display", table("score.total", total_attack_score="9" * 5000), lambda root: root.score_label_2,
     cut("9" * 5000, 8)),
    ("update_player_score", table("score.update", scores=["8" * 5000, 0, 0, 0]),
     lambda root: root.player_host_label[2], cut("8" * 5000, 8)),
], ids=["seat", "seat_joined", "seat_surrogate", "score_total", "seat_score"])
def test_a_seat_and_the_scores_show_outside_texts_cut(quorvan, seated, clock, drawing, message, label, text):
    seated.calls.draw_for_real(drawing)
    quorvan.on_table_ws_event(message)
    clock.step(0.1)
    assert ascii(label(seated.root).text) == ascii(text)


# A lone UTF-16 half, handed over as it is (not read from JSON), wherever it stands in a name or
# a line: it alone becomes U+FFFD, and what stands beside it stays; two halves written one after
# the other are two lone halves, not one character; at a name's length it counts as one code point.
LONE_HALVES = [
    ("Bo\ud800b", "Bo\ufffdb"),
    ("\udc80Dee", "\ufffdDee"),
    ("\ud83d\ude00x", "\ufffd\ufffdx"),
    ("\ude00\ud83dx", "\ufffd\ufffdx"),
    ("x" * 19 + "\ud800", "x" * 19 + "\ufffd"),
    ("x" * 18 + "\ud800yz", "x" * 18 + "\ufffd…"),
    ("x" * 19 + "\udfffy", "x" * 19 + "…"),
]
HALF_IDS = ["before_a_letter", "first", "high_then_low", "low_then_high", "at_the_length", "at_the_cut",
            "past_the_cut"]


def drawn(label):
    """The label's text as the window draws it: a lone half left in it fails the drawing."""
    label.texture_update()
    return ascii(label.text)  # a report cannot carry a lone surrogate


@pytest.mark.parametrize("name, replaced", LONE_HALVES, ids=HALF_IDS)
def test_a_name_with_a_lone_half_is_shown_with_it_replaced(quorvan, seated, clock, name, replaced):
    seated.calls.draw_for_real("update_player_local_display")
    quorvan.on_table_ws_event(seat_update("joined", name))
    clock.step(0.1)
    assert drawn(seated.root.player_name_label[3]) == ascii(replaced)
    quorvan.on_table_ws_event(table("table.chat_message", sender_name=name, message="hi"))
    clock.step(0.1)
    assert drawn(seated.root.message_label) == ascii(replaced + " says: hi")


@pytest.mark.parametrize("line, replaced", [
    ("ok \ud800 go", "ok \ufffd go"),
    ("\ud83d\ude00" * 50, "\ufffd" * 100),
    ("\ud83d\ude00" * 50 + "!", "\ufffd" * 99 + "…"),
], ids=["between_words", "halves_at_the_length", "halves_past_it"])
def test_a_chat_line_with_lone_halves_is_shown_with_each_replaced(quorvan, seated, clock, line, replaced):
    quorvan.on_table_ws_event(table("table.chat_message", sender_name="Bo", message=line))
    clock.step(0.1)
    assert drawn(seated.root.message_label) == ascii("Bo says: " + replaced)
