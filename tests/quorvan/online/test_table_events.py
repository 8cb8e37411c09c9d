"""The table socket's handler: the envelope, notices, the deal and calls, the tricks and
scores, the seats and the table's end."""
import json
import logging
import time
import types

import pytest

from support.gameserver.world import Table

from .conftest import run_clock

H, S, C, D = "♥", "♠", "♣", "♦"


def notify(event, **data):
    """The table socket's event, with the fields the server sends."""
    return {"type": "notify", "data": {"event": event, **data}}


def cards(*pairs):
    return [list(pair) for pair in pairs]


@pytest.fixture
def seated(quorvan, seat_user):
    """The user at seat 2 of the multi-player table, which manages it; sounds recorded."""
    quorvan.suit_names = {S: "Spades", H: "Hearts", C: "Clubs", D: "Diamonds", "BJ": "Black Joker",
                          "RJ": "Red Joker"}
    return seat_user(2, True, "on_play_cards")


def line(seated, clock):
    clock.step(0)
    return seated.root.message_label.text


class TestEnvelope:
    def test_a_message_object_and_a_record_are_read_alike(self, quorvan, seated, clock):
        quorvan.on_table_ws_event(types.SimpleNamespace(type="notify", data={"event": "table.not_ready"}))
        assert line(seated, clock) == "Table is not ready yet ..."
        quorvan.on_table_ws_event(notify("game.crashed"))
        assert line(seated, clock) == "An error occurred on the table. Please restart."

    @pytest.mark.parametrize("message", [{"type": "notify", "data": None}, {"type": "notify"},
                                         types.SimpleNamespace(type="notify"), {"type": "table_dissolved"},
                                         notify("table.unknown"), {"type": "unknown", "data": {}}])
    def test_a_message_without_a_payload_or_a_known_name_changes_nothing(self, quorvan, seated, clock, message):
        seated.root.message_label.text = "before"
        quorvan.on_table_ws_event(message)
        clock.step(1)
        assert seated.root.message_label.text == "before" and seated.calls.calls == []
        assert quorvan.table_ws is seated.socket and quorvan.my_seat_no == 2

    @pytest.mark.parametrize("kind", ["table_start", "game_state"])
    def test_table_start_and_game_state_do_nothing(self, quorvan, seated, clock, kind):
        quorvan.on_table_ws_event({"type": kind, "data": {"seats": {}}})
        clock.step(1)
        assert seated.calls.calls == []


@pytest.mark.parametrize("language, message, expected", [
    ("ENG", notify("table.chat_message", sender_name="Bo", message="hi [b]all[/b]"), "Bo says: hi [b]all[/b]"),
    ("CHN", notify("table.chat_message", sender_name="Bo", message="你好"), "Bo 说: 你好"),
    ("ENG", notify("table.mute_message", muted_name="Bo"), "Player Bo has been muted."),
    ("CHN", notify("table.mute_message", muted_name="Bo"), "玩家 Bo 已被禁言。"),
    ("CHN", notify("game.crashed"), "牌桌发生错误，请重新开始。"),
    ("CHN", notify("table.not_ready"), "牌桌还没有准备好..."),
    ("ENG", notify("round.ended"), "The current round has ended!"),
    ("CHN", notify("round.ended", reason="finished"), "这一轮牌局结束了！"),
    ("ENG", notify("round.ended", reason="no_call"), "No player called a card, round ended."),
    ("CHN", notify("round.ended", reason="no_call"), "这一轮没有玩家亮牌，牌局结束。"),
    ("ENG", notify("round.ended", reason="invalid_play"), "The current round has ended due to an invalid play."),
    ("CHN", notify("round.ended", reason="invalid_play"), "有无效出牌,此轮牌局结束。"),
    ("ENG", notify("anti_call.none"), "No player anti-called."),
    ("CHN", notify("anti_call.none"), "没有玩家反主。"),
    ("ENG", notify("trick.started"), ""),
])
def test_notices(quorvan, seated, clock, monkeypatch, language, message, expected):
    monkeypatch.setattr(quorvan, "language", language)
    seated.root.message_label.text = "before"
    quorvan.on_table_ws_event(message)
    assert line(seated, clock) == expected


@pytest.mark.parametrize("event, data, text", [
    ("anti_call.waiting", {}, "wait_anti_call_message"),
    ("round.winner", {"host_wins": True}, "protect_host_message_s"),
    ("round.winner", {"host_wins": False}, "protect_host_message_f"),
    ("round.winner", {}, "protect_host_message_f"),
    ("round.ended", {"reason": "baguo"}, "baguo_message"),
])
def test_notices_from_the_translation_files(quorvan, seated, clock, event, data, text):
    quorvan.on_table_ws_event(notify(event, **data))
    assert line(seated, clock) == getattr(quorvan, text)


class TestRoundBoundaries:
    def test_the_host_may_start_the_next_round_and_mute_once_a_round_ends(self, quorvan, seated, clock):
        root = seated.root
        quorvan.on_table_ws_event(notify("table.started"))
        clock.step(0)
        assert root.message_label.text == "A new round has started!" and root.start_button.disabled
        quorvan.on_table_ws_event(notify("round.ended", reason="finished"))
        clock.step(0)
        assert (root.start_button.disabled, root.mute_button.disabled) == (False, False)
        clock.step(0.45)
        assert seated.calls.of("clear_trick_display") == []
        clock.step(0.05)
        assert seated.calls.of("clear_trick_display") == [()]

    def test_a_guest_keeps_start_and_mute_disabled(self, quorvan, seated, clock):
        quorvan.is_table_host = False
        root = seated.root
        root.start_button.disabled = root.mute_button.disabled = False
        quorvan.on_table_ws_event(notify("table.started"))
        clock.step(0)
        assert root.start_button.disabled is False  # table.started leaves a guest's button alone
        quorvan.on_table_ws_event(notify("round.ended"))
        clock.step(0)
        assert (root.start_button.disabled, root.mute_button.disabled) == (True, True)

    @pytest.mark.parametrize("bottom, face_up", [(cards(("K", S), ("5", H)), [("K", S), ("5", H)]), ([], None),
                                                 (None, None)])
    def test_a_baguo_end_shows_the_bottom_face_up(self, quorvan, seated, clock, bottom, face_up):
        quorvan.GameScreen.bottom_cards = []
        quorvan.on_table_ws_event(notify("round.ended", reason="baguo", bottom_cards=bottom))
        clock.step(0.1)
        assert quorvan.GameScreen.bottom_cards == (face_up or [])
        assert seated.calls.of("update_bottom_display") == ([(2,)] if face_up else [])

    @pytest.mark.parametrize("message", [notify("round.ended", reason="no_call"), notify("game.crashed"),
                                         {"type": "table_dissolved", "data": {}}])
    def test_a_deal_cut_short_stops_the_deal_sound_and_frees_leave(self, quorvan, seated, clock, message):
        quorvan.on_table_ws_event(notify("deal.started"))
        clock.step(0)
        assert seated.sounds.sound_deal_cards.state == "play" and seated.sounds.sound_deal_cards.loop is True
        assert seated.root.leave_button.disabled is True
        quorvan.on_table_ws_event(message)
        clock.step(0)
        assert seated.sounds.sound_deal_cards.state == "stop" and seated.sounds.sound_deal_cards.loop is False
        assert seated.root.leave_button.disabled is False


class TestDeal:
    def test_a_new_deal_starts_from_a_clean_round(self, quorvan, seated, clock):
        screen, human = quorvan.GameScreen, seated.human
        screen.is_called, screen.host_player, screen.host_partner, screen.is_baguo = True, 1, 3, True
        screen.trump_suit, screen.called_suit, quorvan.called_suit = "BJ", H, H
        quorvan.saved_hands = [[("2", S)], [], [], []]
        screen.trick_in_progress, screen.bottom_cards = [(1, [("A", S)])], [("3", D)] * 8
        human.has_anti_called, human.anti_suits = True, [S]
        human.is_flush_failed, human.flush_failed_cards = True, [("A", S)]
        quorvan.on_table_ws_event(notify("deal.started"))
        assert (screen.is_called, screen.host_player, screen.host_partner, screen.is_baguo) == (False, None, None,
                                                                                              False)
        assert (screen.trump_suit, screen.called_suit, quorvan.called_suit, quorvan.saved_hands) == (None,) * 4
        assert (screen.trick_in_progress, screen.bottom_cards) == ([], [])
        assert (human.has_anti_called, human.anti_suits, human.is_flush_failed, human.flush_failed_cards) == (
            False, [], False, [])
        clock.step(0)
        assert seated.calls.of("clear_host_label") == [(True,)]
        assert seated.root.message_label.text == "Dealing cards..." and seated.root.leave_button.disabled

    def test_the_deal_sound_loops_once_and_not_with_effects_off(self, quorvan, seated, clock, monkeypatch):
        deal = seated.sounds.sound_deal_cards
        quorvan.on_table_ws_event(notify("deal.started"))
        quorvan.on_table_ws_event(notify("deal.started"))  # again while the sound plays
        assert seated.sounds.events == [("sound_deal_cards", "play")] and deal.loop is True
        quorvan.on_table_ws_event(notify("deal.finished", host_player=2))
        assert seated.sounds.events[-1] == ("sound_deal_cards", "stop")
        monkeypatch.setattr(quorvan, "sound_effect_on", False)
        seated.sounds.events.clear()
        quorvan.on_table_ws_event(notify("round.ended", reason="finished"))
        quorvan.on_table_ws_event(notify("deal.started"))
        quorvan.on_table_ws_event(notify("deal.finished", host_player=2))
        assert seated.sounds.events == []

    @pytest.mark.parametrize("language, event, seat, expected", [
        ("ENG", "card.called", 2, "You called the suit Hearts and are the host of this round."),
        ("CHN", "card.called", 2, "你亮了 Hearts，是本轮的庄家。"),
        ("ENG", "card.assigned", 2, "You are assigned to call Hearts and are the host of this round."),
        ("CHN", "card.assigned", 2, "你被分配亮牌 Hearts，是本轮的庄家。"),
        ("ENG", "card.called", 0, "Bo called the card and is the host of this round."),
        ("CHN", "card.assigned", 0, "Bo 亮牌了，是本轮的庄家。"),
    ])
    def test_a_call_names_the_host_and_hides_the_called_card(self, quorvan, seated, clock, monkeypatch, language,
                                                            event, seat, expected):
        monkeypatch.setattr(quorvan, "language", language)
        for button in seated.root.calling_buttons:
            button.disabled = False
        quorvan.on_table_ws_event(notify(event, called_suit=H, host_player=seat, nickname="Bo"))
        host = (seat - 2) % 4
        screen = quorvan.GameScreen
        assert (screen.is_called, screen.called_suit, quorvan.called_suit, screen.host_player) == (True, H, H, host)
        assert seated.sounds.events == [("sound_call", "play")]
        clock.step(0)
        assert seated.root.message_label.text == expected
        assert seated.root.player_host_label[host].text == quorvan.player_host_text
        assert all(button.disabled for button in seated.root.calling_buttons)
        clock.step(0.2)
        assert seated.calls.of("update_trick_display") == [([], host, ("2", S), 0)]
        assert seated.calls.of("update_trump_display") == ([(True, False)] if host == 0 else [])

    def test_a_call_without_a_host_seat_fails_before_marking_the_host(self, quorvan, seated, clock):
        for button in seated.root.calling_buttons:
            button.disabled = False
        with pytest.raises(TypeError):
            quorvan.on_table_ws_event(notify("card.called", called_suit=H, nickname="Bo"))
        clock.step(0.3)
        assert quorvan.GameScreen.is_called is True and quorvan.GameScreen.host_player is None
        assert seated.root.message_label.text == "Bo called the card and is the host of this round."
        assert seated.calls.of("update_trick_display") == [] and not seated.root.calling_buttons[0].disabled

    def test_the_end_of_the_deal_sends_the_bottom_to_the_host_read_when_it_flies(self, quorvan, seated, clock):
        from kivy.uix.widget import Widget
        seated.root.bottom_card_box.add_widget(Widget())
        seated.root.leave_button.disabled = True
        quorvan.on_table_ws_event(notify("deal.finished", host_player=3))
        assert quorvan.GameScreen.host_player == 1
        clock.step(0)
        assert seated.root.leave_button.disabled is False
        clock.step(0.1)
        assert seated.root.bottom_card_box.children == []
        quorvan.GameScreen.host_player, quorvan.GameScreen.deal_wait_time = 2, 0.05
        clock.step(0.1)
        assert seated.calls.of("animate_pickup_bottom") == [(2, 0.05, "linear")]

    def test_the_hosts_bottom_goes_back_face_down(self, quorvan, seated, clock):
        quorvan.on_table_ws_event(notify("card.bottom", host_player=0))
        assert quorvan.GameScreen.host_player == 2 and seated.sounds.events == [("sound_play_card", "play")]
        clock.step(0.1)
        assert [n for n in seated.calls.names()] == ["animate_assign_bottom", "update_bottom_display"]
        assert seated.calls.of("animate_assign_bottom") == [(2,)] and seated.calls.of("update_bottom_display") == [(1,)]

    @pytest.mark.parametrize("trump, face, name", [("BJ", ("BJ", "BJ"), "Black Joker"), (H, ("7", H), "Hearts")])
    def test_another_players_counter_call(self, quorvan, seated, clock, trump, face, name):
        quorvan.on_table_ws_event(notify("anti_call.called", player=3, anti_called_trump=trump, nickname="Bo"))
        assert quorvan.GameScreen.trump_suit == trump
        assert seated.calls.of("update_trick_display") == [([], 1, face, 2)]
        assert [e for e in seated.sounds.events] == [("sound_anti_call", "play"), ("sound_play_card", "play"),
                                                       ("sound_play_card", "play")]
        clock.step(0)
        assert seated.root.message_label.text == f"Bo anti-called trump suit: {name}."
        clock.step(0.1)
        assert [n for n in seated.calls.names()][1:] == ["animate_pickup_bottom", "animate_assign_bottom",
                                                          "update_bottom_display"]
        assert seated.calls.of("animate_pickup_bottom") == [(1,)]

    def test_the_users_own_counter_call_is_not_shown_twice(self, quorvan, seated, clock):
        quorvan.on_table_ws_event(notify("anti_call.called", player=2, anti_called_trump="BJ", nickname="Me"))
        clock.step(0.2)
        assert quorvan.GameScreen.trump_suit is None and seated.calls.calls == [] and seated.sounds.events == []


class TestTricks:
    def test_the_called_card_is_revealed_at_another_host(self, quorvan, seated, clock):
        seated.human.hand = [("7", H), ("2", S), ("BJ", "BJ")]
        quorvan.on_table_ws_event(notify("called_card.reveal", called_suit=H, trump_suit=H, host_player=0))
        screen = quorvan.GameScreen
        assert (quorvan.called_suit, screen.called_suit, screen.trump_suit, screen.host_player) == (H, H, H, 2)
        assert seated.calls.of("update_trick_display") == [([], 2, ("7", H), 1)]
        assert seated.human.hand == [("BJ", "BJ"), ("7", H), ("2", S)]
        clock.step(0)
        assert seated.root.message_label.text == quorvan.reveal_called_card_message + "Hearts ."
        assert seated.calls.of("update_trump_display") == [(True, True)]
        clock.step(0.1)
        assert seated.calls.of("update_hand_display") == [()]

    def test_the_host_sees_no_reveal_message(self, quorvan, seated, clock):
        seated.root.message_label.text = "before"
        quorvan.on_table_ws_event(notify("called_card.reveal", called_suit=S, trump_suit="RJ", host_player=2))
        clock.step(0.1)
        assert seated.root.message_label.text == "before" and quorvan.GameScreen.trump_suit == "RJ"

    @pytest.mark.parametrize("played, player, leader, sound", [
        (cards(("5", S)), 1, 1, "sound_play_card"),
        (cards(("5", S), ("5", S)), 1, 0, "sound_play_card"),
        (cards(("5", S), ("5", S), ("6", S), ("6", S)), 1, 0, "sound_tractor"),
        (cards(("A", S), ("K", S)), 1, 1, "sound_flush"),
        (cards(("A", S), ("K", S)), 1, 0, None),
    ])
    def test_a_play_is_shown_with_its_sound(self, quorvan, seated, clock, played, player, leader, sound):
        quorvan.GameScreen.trump_suit = H
        quorvan.on_table_ws_event(notify("card.played", player=player, trick_leader=leader, played_cards=played))
        local = (player - 2) % 4
        assert seated.calls.of("update_trick_display") == [([(local, [tuple(c) for c in played])], local)]
        assert seated.sounds.events == ([(sound, "play")] if sound else [])

    def test_no_sound_with_effects_off_and_nothing_for_an_empty_play(self, quorvan, seated, clock, monkeypatch):
        monkeypatch.setattr(quorvan, "sound_effect_on", False)
        quorvan.on_table_ws_event(notify("card.played", player=1, trick_leader=1, played_cards=cards(("5", S))))
        assert seated.sounds.events == []
        seated.calls.calls.clear()
        quorvan.on_table_ws_event(notify("card.played", player=2, trick_leader=1, played_cards=[]))
        clock.step(0.2)
        assert seated.calls.calls == []

    def test_the_users_own_play_leaves_the_hand_one_copy_per_card(self, quorvan, seated, clock):
        human = seated.human
        human.hand = [("9", C), ("9", C), ("Q", D), ("Q", D), ("3", S)]
        human.selected_cards.append(types.SimpleNamespace(card=("3", S)))
        quorvan.on_table_ws_event(notify("card.played", player=2, trick_leader=2,
                                         played_cards=cards(("9", C), ("9", C), ("Q", D), ("2", H))))
        assert human.hand == [("Q", D), ("3", S)] and human.selected_cards == []
        clock.step(0.1)
        assert seated.calls.of("update_hand_display") == [()]

    def test_another_players_play_leaves_the_hand_alone(self, quorvan, seated, clock):
        seated.human.hand = [("9", C)]
        quorvan.on_table_ws_event(notify("card.played", player=1, trick_leader=1, played_cards=cards(("9", C))))
        clock.step(0.1)
        assert seated.human.hand == [("9", C)] and seated.calls.of("update_hand_display") == []

    @pytest.mark.parametrize("is_1v3, marked, text", [(False, 3, "player_partner_text_1"),
                                                      (True, 1, "player_partner_text_2")])
    def test_the_partner_is_marked_and_no_play_is_woken(self, quorvan, seated, clock, is_1v3, marked, text):
        quorvan.on_table_ws_event(notify("partner.revealed", player=1, is_1v3=is_1v3, host_player=3))
        assert quorvan.GameScreen.host_partner == 3
        assert not seated.human.ready_to_play.is_set()
        clock.step(0)
        assert seated.root.message_label.text == quorvan.partner_revealed_message
        assert seated.root.player_host_label[marked].text == getattr(quorvan, text)

    def test_scores_by_seat_are_shown_by_player(self, quorvan, seated, clock):
        quorvan.on_table_ws_event(notify("score.update", scores=[10, 20, 30, 40]))
        quorvan.on_table_ws_event(notify("score.total", total_attack_score=55))
        clock.step(0)
        assert seated.calls.calls[-3:] == [("update_player_score", ([30, 40, 10, 20], False), clock.now),
                                           ("update_score_display", (55,), clock.now),
                                           ("update_player_score", (None, True), clock.now)]

    @pytest.mark.parametrize("bottom, stored", [(cards(("K", S), ("K", S)), [("K", S), ("K", S)]), (None, [])])
    def test_the_bottom_is_shown_face_up(self, quorvan, seated, clock, bottom, stored):
        data = {} if bottom is None else {"bottom_cards": bottom}
        quorvan.on_table_ws_event(notify("show.bottom", **data))
        assert quorvan.GameScreen.bottom_cards == stored
        clock.step(0.1)
        assert seated.calls.of("update_bottom_display") == [(2,)]


def seat(user_id, nickname, avatar="avatar_47.zip", title_level=2):
    return {"user_id": user_id, "nickname": nickname, "avatar": avatar, "title_level": title_level}


class TestSeats:
    def test_table_state_redraws_the_seats_that_changed(self, quorvan, seated, clock):
        stored = {"0": seat(5, "Ann"), "1": seat(None, "Old", "avatar_22.zip", 3), "2": seat(9, "Me"),
                  "3": seat(7, "Bo")}
        quorvan.table_seats = stored
        new = {"0": seat(5, "Ann"), "1": seat(None, "Player_1", None, None), "2": seat(9, "Me"),
               "3": seat(8, "Cy", "avatar_48.zip", 4), "4": seat(None, "Gone")}
        quorvan.on_table_ws_event({"type": "table_state", "data": {"seats": new}})
        clock.step(0)
        # An empty seat shows what was stored for it; a seat whose user stayed is left alone.
        assert seated.calls.of("update_player_local_display") == [
            (3, "Old", "avatar_22.zip", 3), (1, "Cy", "avatar_48.zip", 4), (2, None, None, None)]
        assert quorvan.table_seats is new

    def test_table_state_equal_to_the_stored_seats_changes_nothing(self, quorvan, seated, clock):
        quorvan.on_table_ws_event({"type": "table_state", "data": {"seats": dict(quorvan.table_seats)}})
        clock.step(0)
        assert seated.calls.calls == []

    def test_table_state_without_seats_fails_before_storing(self, quorvan, seated):
        stored = quorvan.table_seats
        with pytest.raises(ValueError):
            quorvan.on_table_ws_event({"type": "table_state", "data": {}})
        assert quorvan.table_seats is stored

    @pytest.mark.parametrize("language, action, notice", [("ENG", "joined", "Bo joined the table."),
                                                          ("CHN", "joined", "Bo 加入了牌桌。"),
                                                          ("ENG", "left", "Bo left the table."),
                                                          ("CHN", "left", "Bo 离开了牌桌。")])
    def test_a_player_joining_or_leaving(self, quorvan, seated, clock, monkeypatch, language, action, notice):
        monkeypatch.setattr(quorvan, "language", language)
        quorvan.on_table_ws_event({"type": "table_seat_update", "data": {
            "nickname": "Bo", "action": action, "seat_no": 1, "avatar": "avatar_22.zip", "title_level": 4}})
        clock.step(0)
        assert seated.root.message_label.text == notice
        expected = (3, "Bo", "avatar_22.zip", 4) if action == "joined" else (3, "Player_3", "avatar_26.zip", 1)
        assert seated.calls.of("update_player_local_display") == [expected]

    def test_leaving_from_the_users_own_player_number_redraws_no_placeholder(self, quorvan, seated, clock):
        quorvan.on_table_ws_event({"type": "table_seat_update", "data": {"nickname": "Me", "action": "left",
                                                                         "seat_no": 2}})
        clock.step(0)
        assert seated.root.message_label.text == "Me left the table."
        assert seated.calls.of("update_player_local_display") == []

    @pytest.mark.parametrize("my_seat, new_host, manager", [(0, 0, True), (2, 0, False), (2, None, False)])
    def test_a_guest_named_the_new_manager_takes_over_the_table(self, quorvan, seated, clock, my_seat, new_host,
                                                                manager):
        quorvan.my_seat_no, quorvan.is_table_host = my_seat, False
        root = seated.root
        root.start_button.disabled = root.mute_button.disabled = True
        quorvan.on_table_ws_event({"type": "table_seat_update", "data": {"nickname": "Ann", "action": "left",
                                                                         "seat_no": 1,
                                                                         "new_host_seat_no": new_host}})
        clock.step(0)
        assert quorvan.is_table_host is manager
        assert root.message_label.text == ("Ann left the table. You become the table manager." if manager
                                           else "Ann left the table.")
        assert (root.start_button.disabled, root.mute_button.disabled) == ((not manager,) * 2)

    def test_another_action_shows_nothing(self, quorvan, seated, clock):
        seated.root.message_label.text = "before"
        quorvan.on_table_ws_event({"type": "table_seat_update", "data": {"nickname": "Bo", "action": "moved",
                                                                         "seat_no": 1}})
        clock.step(0)
        assert seated.root.message_label.text == "before" and seated.calls.calls == []

    @pytest.mark.parametrize("avatar, drawn", [
        ("avatar_22.zip", "avatar_22.zip"),
        (None, None),
        ("../../../etc/passwd", "avatar_26.zip"),
        ("/etc/passwd", "avatar_26.zip"),
        ("avatar_missing.zip", "avatar_26.zip"),
        ("a" * 300 + ".zip", "avatar_26.zip"),  # longer than a file name may be
        ("http://{host}/media/a.png", "avatar_26.zip"),  # not the site's port
        ("{site}/media/a.png", "{site}/media/a.png"),  # the site's own origin, over plain http
        ("http://elsewhere.example/a.png", "avatar_26.zip"),
        ("https://{host}/media/a.png", "https://{host}/media/a.png"),
        ("https://{host}/media/a.png?\n2026-01-01 | forged", "avatar_26.zip"),  # the address parser drops "\n"
        ("https://{host}/media/a\x1b[31m.png", "avatar_26.zip"),
        ("https://{host}/media/a\u2028.png", "avatar_26.zip"),
        ("https://elsewhere.example/a.png", "https://elsewhere.example/a.png"),  # a picture host
        ("file:///etc/passwd", "avatar_26.zip"),
        ("ftp://{host}/a.png", "avatar_26.zip"),
        ("data:image/png;base64,iVBORw0KGgo=", "avatar_26.zip"),
        (17, "avatar_26.zip"),
    ])
    def test_other_players_avatars_come_from_the_avatars_folder_the_site_or_https(self, quorvan, seated, clock,
                                                                                   caplog, avatar, drawn):
        from urllib.parse import urlsplit
        host = urlsplit(quorvan.SITE_BASE_URL).hostname
        if isinstance(avatar, str):
            avatar = avatar.format(host=host, site=quorvan.SITE_BASE_URL)
            drawn = drawn and drawn.format(host=host, site=quorvan.SITE_BASE_URL)
        quorvan.on_table_ws_event({"type": "table_seat_update", "data": {
            "nickname": "Bo", "action": "joined", "seat_no": 1, "avatar": avatar, "title_level": 1}})
        clock.step(0)
        assert seated.calls.of("update_player_local_display") == [(3, "Bo", drawn, 1)]
        assert any("is not one the table shows" in m for m in caplog.messages) is (drawn != avatar)


class TestDissolution:
    @pytest.mark.parametrize("language, text", [("ENG", "Table has been dissolved."), ("CHN", "牌桌已解散。")])
    def test_the_table_ends_and_the_single_player_table_returns(self, quorvan, seated, tables, clock, monkeypatch,
                                                                 language, text):
        monkeypatch.setattr(quorvan, "language", language)
        quorvan.table_seats = {"0": seat(5, "Ann")}
        quorvan.on_table_ws_event({"type": "table_dissolved"} | {"data": {}})
        # The dissolved table's socket manager is no longer held.
        assert seated.socket.sent == [("stop_game", ())] and quorvan.table_ws is None
        assert quorvan.table_seats is quorvan.table_seats_default
        assert (quorvan.my_seat_no, quorvan.is_table_host) == (None, False)
        assert quorvan.GameScreen.game_app is tables.multi
        clock.step(0)
        assert quorvan.GameScreen.game_app is tables.single
        # Said on the table the user lands on, and still there once a notice has had its time.
        run_clock(clock, 3.0)
        assert tables.single.root.message_label.text == text

    def test_without_a_table_socket_the_state_is_still_reset(self, quorvan, seated, tables, clock):
        quorvan.table_ws = None
        quorvan.on_table_ws_event({"type": "table_dissolved", "data": {}})
        clock.step(0)
        assert (quorvan.my_seat_no, quorvan.is_table_host) == (None, False)
        assert quorvan.GameScreen.game_app is tables.single


def test_frames_the_handler_fails_on_leave_the_table_socket_delivering(quorvan, seated, clock, game_server, caplog):
    """The real table socket on the stand-in, with the game's own handler: frames it cannot
    read are logged, and the chat line after them still reaches the table."""
    from QuorvCode.services import sockethub
    account = game_server.add_account("ada@example.com", "correct horse", nickname="Ada")
    with game_server.world.lock:
        game_server.world.tables["t7"] = Table("t7", account.user_id, seats={account.user_id: 2})
    tokens = types.SimpleNamespace(access_token=game_server.sign_in(account)[0], refresh_if_needed=lambda: True)
    manager = sockethub.GameTableWebSocketManager(
        api_client=types.SimpleNamespace(base_url=game_server.api_url, token_manager=tokens), table_id="t7",
        ws_path_tpl="/ws/gametable/t7/", on_event=quorvan.on_table_ws_event, socket_base=game_server.socket_url)
    quorvan.table_ws = manager
    manager.start()
    deadline = time.monotonic() + 10
    try:
        while game_server.table_peer("t7", account.user_id) is None and time.monotonic() < deadline:
            time.sleep(0.01)
        peer = game_server.table_peer("t7", account.user_id)
        peer.send_raw('{"type": "notify", "data": 5}')
        peer.notify("card.called", called_suit=H, host_player="x", nickname="Bo")
        peer.send_raw("[" * 100_000 + "]" * 100_000)
        peer.send_raw(json.dumps(notify("table.chat_message", sender_name="Bo", message="still here")))
        while line(seated, clock) != "Bo says: still here" and time.monotonic() < deadline:
            time.sleep(0.01)
        assert line(seated, clock) == "Bo says: still here"
    finally:
        manager.disconnect()
    failures = [r.getMessage() for r in caplog.records if r.levelno == logging.ERROR]
    assert len(failures) == 2 and all(f.startswith("Table socket event handler failed: ") for f in failures)
    assert "Table socket message is not JSON; ignored." in [r.getMessage() for r in caplog.records]
