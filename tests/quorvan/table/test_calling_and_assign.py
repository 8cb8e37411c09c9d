"""The calling buttons during the deal and at an online table, and the Assign button's check."""
import types

import pytest

H, S, C, D = "♥", "♠", "♣", "♦"


def enable_calling(table):
    for button in table.calling_buttons:
        button.disabled = False


class TestCall:
    def test_a_call_makes_the_human_host_and_shows_the_called_card(self, quorvan, table, clock, monkeypatch):
        monkeypatch.setattr(quorvan, "called_suit", None)
        enable_calling(table)
        quorvan.GameScreen.calling_trump(table.calling_buttons[1], 1)
        screen = quorvan.GameScreen
        assert (screen.is_called, screen.host_player, quorvan.called_suit, screen.trump_suit) == (True, 0, H, H)
        assert screen.deal_wait_time == pytest.approx(0.5 * quorvan.DEAL_WAIT_TIME)
        assert table.player_host_label[0].text == quorvan.player_host_text
        assert table.message_label.text == (
            f"You called the suit {quorvan.suit_names[H]} and are the host of this round.")
        assert all(button.disabled for button in table.calling_buttons)
        clock.step(0.15)
        assert table.called_img.image_source == ""
        clock.step(0.1)
        assert table.called_img.image_source.endswith("cards/heart.png")
        clock.step(0.2)
        assert table.player_trick_box[0].children == []
        clock.step(0.1)
        clock.step(0)
        (container,) = table.player_trick_box[0].children
        (back,) = container.children
        assert back.source == quorvan.CARD_BACK and back.card == ("7", H)

    def test_the_call_message_in_chinese(self, quorvan, table, monkeypatch):
        monkeypatch.setattr(quorvan, "language", "CHN")
        monkeypatch.setattr(quorvan, "suit_names", {S: "黑桃"})
        quorvan.GameScreen.calling_trump(table.calling_buttons[0], suit_ind=0)
        assert table.message_label.text == "你亮了 黑桃，是本轮的庄家。"

    @pytest.mark.parametrize("index", [4, 5])
    def test_a_joker_cannot_call(self, quorvan, table, index):
        enable_calling(table)
        quorvan.GameScreen.calling_trump(table.calling_buttons[index], index)
        assert quorvan.GameScreen.is_called is False and quorvan.GameScreen.host_player is None
        assert not any(button.disabled for button in table.calling_buttons)

    def test_a_press_after_a_call_is_no_second_call(self, quorvan, table, monkeypatch):
        """A bot's call that won the claim: the human's press claims nothing."""
        monkeypatch.setattr(quorvan, "called_suit", S)
        screen = quorvan.GameScreen
        screen.is_called, screen.host_player, screen.trump_suit = True, 2, S
        screen.bottom_cards = []
        enable_calling(table)
        screen.calling_trump(table.calling_buttons[1], 1)
        assert (screen.host_player, quorvan.called_suit, screen.trump_suit) == (2, S, S)
        assert not any(button.disabled for button in table.calling_buttons)

    def test_a_counter_call_press_outside_the_human_turn_changes_nothing(self, quorvan, table, human, monkeypatch):
        monkeypatch.setattr(quorvan, "anti_called_trump", None)
        screen = quorvan.GameScreen
        screen.is_called, screen.trump_suit = True, S
        screen.bottom_cards = [("2", C)] * 8
        screen.calling_trump(table.calling_buttons[5], 5)
        assert (screen.trump_suit, quorvan.anti_called_trump, human.has_anti_called) == (S, None, False)


class TestOnlineCall:
    @pytest.fixture
    def sent(self, quorvan, monkeypatch):
        made = []
        socket = types.SimpleNamespace(call_card=lambda *a: made.append(("call_card",) + a),
                                       anti_call=lambda *a: made.append(("anti_call",) + a))
        monkeypatch.setattr(quorvan, "table_ws", socket, raising=False)
        monkeypatch.setattr(quorvan, "my_seat_no", 3)
        return made

    @pytest.mark.parametrize("called, anti_suits, index, expected", [
        (False, [], 2, [("call_card", C, 3)]),
        (False, [], 4, []),
        (True, ["BJ"], 4, [("anti_call", "BJ")]),
        (True, [H], 4, []),
        (True, [H], 1, [("anti_call", H)]),
    ])
    def test_presses_become_requests_to_the_table(self, quorvan, table, human, sent, called, anti_suits, index,
                                                  expected):
        quorvan.GameScreen.is_called = called
        human.anti_suits = anti_suits
        quorvan.GameScreen.calling_trump_multi(table.calling_buttons[index], index)
        assert sent == expected
        assert quorvan.GameScreen.is_called is called and table.message_label.text == ""


class TestCheckBaguo:
    @pytest.mark.parametrize("hand, expected", [
        ([("7", S)], False),
        ([("7", S), ("7", S)], True),
        ([("A", H), ("7", S), ("3", D), ("7", S), ("K", S)], True),
        ([("7", H), ("7", H), ("8", S), ("8", S)], False),  # right rank, other suit; right suit, other rank
        ([["7", S], ["7", S]], True),                        # cards read back from a saved game
        ([], False),
    ])
    def test_both_copies_of_the_called_card(self, quorvan, hand, expected):
        assert quorvan.GameScreen.check_baguo(hand, S, "7") is expected


class TestAssign:
    @pytest.fixture
    def select(self, quorvan, human, monkeypatch, calls):
        switched = calls("hideshow_assign_button")
        monkeypatch.setattr(quorvan, "called_suit", S)

        def choose(cards):
            human.selected_cards = [types.SimpleNamespace(card=card) for card in cards]
            return switched
        return choose

    @pytest.mark.parametrize("count", [7, 9, 0])
    def test_anything_but_eight_cards_is_refused_and_shown(self, quorvan, table, human, select, count):
        switched = select([("2", C)] * count)
        quorvan.GameScreen.confirm_assign(table.assign_button)
        assert quorvan.GameScreen.assign_bottom_msg == quorvan.assign_message
        assert table.message_label.text == quorvan.assign_message
        assert not human.ready_to_assign_bottom.is_set() and switched == []

    @pytest.mark.parametrize("language, text", [("ENG", "Cannot assign both called cards to bottom."),
                                                ("CHN", "不能将两张亮主牌都放到底牌。")])
    def test_both_called_cards_are_refused(self, quorvan, table, human, select, monkeypatch, language, text):
        monkeypatch.setattr(quorvan, "language", language)
        select([("7", S), ("7", S)] + [("2", C)] * 6)
        quorvan.GameScreen.confirm_assign(table.assign_button)
        assert quorvan.GameScreen.assign_bottom_msg == text == table.message_label.text
        assert not human.ready_to_assign_bottom.is_set()

    def test_a_refusal_then_an_accepted_bottom(self, quorvan, table, human, select):
        select([("2", C)] * 7)
        quorvan.GameScreen.confirm_assign(table.assign_button)
        switched = select([("7", S)] + [("2", C)] * 7)
        quorvan.GameScreen.confirm_assign(table.assign_button)
        assert quorvan.GameScreen.assign_bottom_msg == ""
        assert human.ready_to_assign_bottom.is_set()
        assert switched == [((), {"to_hide": True})]
        assert [b.card for b in human.selected_cards][0] == ("7", S)  # the waiting side takes them

    def test_before_any_call_both_sevens_may_be_buried(self, quorvan, table, human, select, monkeypatch):
        select([("7", S), ("7", S)] + [("2", C)] * 6)
        monkeypatch.setattr(quorvan, "called_suit", None)
        quorvan.GameScreen.confirm_assign(table.assign_button)
        assert human.ready_to_assign_bottom.is_set()
