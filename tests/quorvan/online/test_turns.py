"""The user's bottom and play turns at an online table, on the stepped clock."""
import types

import pytest

from .conftest import on_thread, run_clock
from .test_presence_events import notify

H, S, C, D = "♥", "♠", "♣", "♦"


def button(card):
    return types.SimpleNamespace(card=card)


@pytest.fixture
def seated(seat_user):
    return seat_user(0, True, "hideshow_assign_button")


def sent(seated, kind):
    return [args for name, args in seated.socket.sent if name == kind]


class TestBottomTurn:
    BOTTOM = [("3", S), ("4", S), ("5", S), ("6", S), ("8", S), ("9", S), ("10", S), ("J", S)]

    def start(self, quorvan, seated, clock, counts=None, hand=None):
        seated.human.hand = list(hand if hand is not None else self.BOTTOM + [("A", D)] * 3)
        quorvan.on_assign_bottom(calling_card_counts=counts if counts is not None else {H: 0})
        assert seated.calls.of("update_hand_display") == [()]
        assert seated.calls.of("hideshow_assign_button") == [(False,)]

    def select(self, seated, cards):
        seated.human.selected_cards.extend(button(card) for card in cards)

    def test_the_count_line_follows_the_selection_and_a_refusal_shows_once(self, quorvan, seated, clock):
        label = seated.root.message_label
        quorvan.GameScreen.num_card_selected = 0
        label.text = "before"
        self.start(quorvan, seated, clock)
        clock.step(0.1)
        assert label.text == "before"  # nothing selected yet, as the count last shown
        self.select(seated, self.BOTTOM[:3])
        clock.step(0.1)
        assert label.text == "You've selected 3 cards, click the 'Assign' button to put them to the bottom."
        quorvan.GameScreen.assign_bottom_msg = "Refused."
        clock.step(0.1)
        assert label.text == "Refused." and quorvan.GameScreen.assign_bottom_msg == ""
        clock.step(0.1)
        assert label.text == "Refused."
        self.select(seated, self.BOTTOM[3:4])
        clock.step(0.1)
        assert label.text.startswith("You've selected 4 cards")

    def test_the_chinese_count_line(self, quorvan, seated, clock, monkeypatch):
        monkeypatch.setattr(quorvan, "language", "CHN")
        self.start(quorvan, seated, clock)
        self.select(seated, self.BOTTOM[:2])
        clock.step(0.1)
        assert seated.root.message_label.text == "你选了 2 张牌，点击“压底”按钮将其放到底牌。"

    @pytest.mark.parametrize("is_baguo, buried_called, counts, sent_baguo, sent_counts", [
        (True, 1, {H: 2, S: 0}, True, {H: 1, S: 0}),
        (True, 0, {H: 2, S: 0}, False, {H: 2, S: 0}),
        (False, 1, {H: 1}, False, {H: 1}),
        (True, 1, {S: 1}, True, {S: 1}),  # counts without the called suit keep it absent
    ])
    def test_a_baguo_keeps_only_with_a_buried_called_card(self, quorvan, seated, clock, is_baguo, buried_called,
                                                          counts, sent_baguo, sent_counts):
        screen = quorvan.GameScreen
        screen.is_baguo, screen.called_suit, screen.trump_rank = is_baguo, H, "7"
        bottom = self.BOTTOM[:8 - buried_called] + [("7", H)] * buried_called
        self.start(quorvan, seated, clock, counts=counts, hand=bottom + [("7", H), ("2", C)])
        self.select(seated, bottom)
        seated.human.ready_to_assign_bottom.set()
        clock.step(0.1)
        assert sent(seated, "put_down_bottom") == []
        clock.step(0.1)
        ((sent_is_baguo, sent_bottom, sent_record),) = sent(seated, "put_down_bottom")
        assert (sent_is_baguo, sent_record) == (sent_baguo, sent_counts)
        assert sent_record is counts and seated.human.calling_card_counts is counts
        assert sent_bottom == bottom and screen.bottom_cards == bottom

    def test_the_buried_cards_leave_the_hand_one_copy_each(self, quorvan, seated, clock):
        quorvan.GameScreen.host_player = 0
        bottom = [("9", C)] + self.BOTTOM[:7]
        self.start(quorvan, seated, clock, hand=[("9", C), ("9", C)] + self.BOTTOM)
        self.select(seated, bottom)
        seated.root.message_label.text = "before"
        seated.human.ready_to_assign_bottom.set()
        clock.step(0.1)
        clock.step(0.1)
        finished = clock.now
        assert seated.human.hand == [("9", C), ("J", S)] and seated.human.selected_cards == []
        assert seated.root.message_label.text == "" and seated.sounds.events == [("sound_play_card", "play")]
        quorvan.GameScreen.host_player = 3  # read when the flight starts
        for _ in range(10):
            clock.step(0.1)
        flights = [(name, args, round(at - finished, 2)) for name, args, at in seated.calls.calls[2:]]
        assert flights == [("animate_assign_bottom", (3,), 0.1), ("update_hand_display", (), 0.6),
                           ("update_bottom_display", (1,), 0.9)]

    def test_leaving_while_selecting_sends_nothing(self, quorvan, seated, clock):
        self.start(quorvan, seated, clock)
        clock.step(0.1)
        quorvan.GameScreen.human_player = None
        seated.human.ready_to_assign_bottom.set()
        run_clock(clock, 0.5)
        assert sent(seated, "put_down_bottom") == []

    def test_the_server_burying_ends_the_turn(self, quorvan, seated, clock):
        hand = self.BOTTOM + [("A", D)] * 3
        quorvan.on_ws_event(notify("card.bottom", hand=[list(card) for card in hand], calling_card_counts={H: 0}))
        clock.step(0)
        clock.step(0.1)
        quorvan.on_ws_event(notify("bottom.timeout", hand=[["A", "♦"]]))
        clock.step(0)
        line = seated.root.message_label.text
        self.select(seated, self.BOTTOM)
        seated.human.ready_to_assign_bottom.set()
        run_clock(clock, 0.5)
        assert sent(seated, "put_down_bottom") == [] and seated.root.message_label.text == line

    def test_a_new_bottom_turn_replaces_the_one_before(self, quorvan, seated, clock):
        self.start(quorvan, seated, clock)
        quorvan.on_assign_bottom(calling_card_counts={H: 1})
        self.select(seated, self.BOTTOM)
        seated.human.ready_to_assign_bottom.set()
        run_clock(clock, 1)
        assert [counts for _, _, counts in sent(seated, "put_down_bottom")] == [{H: 1}]


class TestPlayTurn:
    HAND = [("Q", D), ("Q", D), ("A", D), ("A", S), ("K", S), ("2", C)]

    def start(self, quorvan, seated, clock, trick=()):
        """A turn on the user's hand, HAND unless the test gave it another."""
        if not seated.human.hand:
            seated.human.hand = list(self.HAND)
        quorvan.GameScreen.trick_in_progress = list(trick)
        seated.root.play_button.disabled = True
        seated.human.ready_to_play.set()
        quorvan.on_play_cards()
        assert not seated.human.ready_to_play.is_set() and seated.root.play_button.disabled is False

    @pytest.mark.parametrize("language, line", [
        ("ENG", "If taking more than one minute, server will play for you."),
        ("CHN", "如果用时超过一分钟，系统将自动为你出牌。")])
    def test_an_accepted_play_is_sent_once_and_play_disabled(self, quorvan, seated, clock, monkeypatch, language,
                                                             line):
        monkeypatch.setattr(quorvan, "language", language)
        self.start(quorvan, seated, clock)
        assert seated.root.message_label.text == line
        seated.human.selected_cards.extend([button(("Q", D)), button(("Q", D))])
        seated.human.ready_to_play.set()
        clock.step(0.1)
        assert sent(seated, "play_cards") == []
        clock.step(0.1)
        assert sent(seated, "play_cards") == [([("Q", D), ("Q", D)],)]
        assert seated.root.play_button.disabled is True and seated.root.message_label.text == ""
        clock.step(1)
        assert len(sent(seated, "play_cards")) == 1

    def test_a_failed_flush_sends_the_cards_put_in_its_place(self, quorvan, seated, clock):
        self.start(quorvan, seated, clock)
        human = seated.human
        human.selected_cards.extend([button(("A", S)), button(("K", S))])
        human.is_flush_failed, human.flush_failed_cards = True, [("K", S)]
        quorvan.GameScreen.flush_msg = "Your flush failed."
        human.ready_to_play.set()
        clock.step(0.2)
        assert sent(seated, "play_cards") == [([("K", S)],)]
        assert (human.is_flush_failed, human.flush_failed_cards) == (False, [])
        assert seated.root.message_label.text == "Your flush failed." and quorvan.GameScreen.flush_msg == ""
        assert seated.root.play_button.disabled is False
        clock.step(0.3)
        assert seated.root.play_button.disabled is True

    def test_a_play_the_hand_of_the_turn_does_not_hold_is_not_sent(self, quorvan, seated, clock, caplog):
        """The hand shown after the turn opened is another one (a later event's): its cards are no
        answer to this turn."""
        self.start(quorvan, seated, clock)
        seated.human.hand = [("J", H), ("Q", D)]
        seated.human.selected_cards.extend([button(("J", H)), button(("Q", D))])
        seated.human.ready_to_play.set()
        run_clock(clock, 0.5)
        assert sent(seated, "play_cards") == [] and seated.root.play_button.disabled is False
        assert "The play [('J', '♥'), ('Q', '♦')] is not sent: the hand of its turn does not hold it." in caplog.messages
        seated.human.selected_cards[:] = [button(("Q", D)), button(("Q", D))]  # both copies the turn's hand held
        seated.human.ready_to_play.set()
        clock.step(0.1)
        assert sent(seated, "play_cards") == [([("Q", D), ("Q", D)],)]

    def test_woken_with_nothing_to_send_the_turn_waits_for_the_next_press(self, quorvan, seated, clock):
        self.start(quorvan, seated, clock)
        seated.root.play_button.disabled = True
        seated.human.ready_to_play.set()
        clock.step(0.2)
        assert sent(seated, "play_cards") == [] and not seated.human.ready_to_play.is_set()
        assert seated.root.play_button.disabled is False
        seated.human.selected_cards.append(button(("2", C)))
        seated.human.ready_to_play.set()
        clock.step(0.1)
        assert sent(seated, "play_cards") == [([("2", C)],)]

    def test_leaving_during_the_turn_sends_nothing(self, quorvan, seated, clock):
        self.start(quorvan, seated, clock)
        human = seated.human
        quorvan.GameScreen.human_player = None
        human.selected_cards.append(button(("2", C)))
        human.ready_to_play.set()
        run_clock(clock, 0.5)
        assert sent(seated, "play_cards") == []

    def test_a_failing_send_is_logged_and_the_clock_goes_on(self, quorvan, seated, clock, caplog):
        self.start(quorvan, seated, clock)
        quorvan.table_ws = None
        seated.human.selected_cards.append(button(("2", C)))
        seated.human.ready_to_play.set()
        run_clock(clock, 0.3)
        assert any(m.startswith("The play turn failed: ") for m in caplog.messages)

    def test_cards_raised_before_the_turn_are_lowered(self, quorvan, seated, clock):
        seated.human.selected_cards.append(button(("2", C)))
        self.start(quorvan, seated, clock)
        assert seated.human.selected_cards == [] and seated.calls.of("update_hand_display") == [()]

    def test_after_the_server_played_for_the_user_the_next_play_is_sent_once(self, quorvan, seated, clock):
        quorvan.my_seat_no = 2
        self.start(quorvan, seated, clock, trick=[(1, [("5", S)])])
        clock.step(0.2)
        quorvan.on_table_ws_event({"type": "notify", "data": {"event": "card.played", "player": 2,
                                                              "trick_leader": 1, "played_cards": [["9", "♠"]]}})
        self.start(quorvan, seated, clock, trick=[])
        seated.human.selected_cards.append(button(("A", D)))
        seated.human.ready_to_play.set()
        clock.step(1)
        assert sent(seated, "play_cards") == [([("A", D)],)]

    def test_the_users_play_of_the_last_trick_does_not_end_the_next_turn(self, quorvan, seated, clock):
        quorvan.my_seat_no = 2
        self.start(quorvan, seated, clock, trick=[])  # the user leads the next trick
        quorvan.on_table_ws_event({"type": "notify", "data": {"event": "card.played", "player": 2,
                                                              "trick_leader": 3, "played_cards": [["9", "♠"]]}})
        seated.human.selected_cards.append(button(("A", D)))
        seated.human.ready_to_play.set()
        clock.step(0.2)
        assert sent(seated, "play_cards") == [([("A", D)],)]

    def test_a_selection_pressed_on_the_real_play_button(self, quorvan, seated, clock, shown):
        quorvan.GameScreen.trump_suit = H
        seated.human.hand = [("2", C), ("9", S), ("9", S)]
        shown.draw_for_real("update_hand_display")
        self.start(quorvan, seated, clock)
        quorvan.GameScreen.update_hand_display()
        holders = seated.root.hand_layout.children[0].children
        for card_button in [holder.children[0] for holder in holders]:
            if card_button.card == ("9", S):
                seated.root.toggle_card_selection(card_button)
        seated.root.play_button.dispatch("on_release")
        clock.step(0.2)
        assert sent(seated, "play_cards") == [([("9", S), ("9", S)],)]


class TestACutTableSocket:
    """What the server announced while the table socket was cut is lost, its play for the user
    included: the open turn closes when the socket is cut and again when it is back (a turn that
    came meanwhile may be as stale), and the server's next turn opens anew."""

    def cut(self, quorvan, clock, status):
        on_thread(quorvan.on_table_ws_status, status)  # on the socket's own thread
        clock.step(0)

    @pytest.mark.parametrize("status", ["reconnecting", "connected"])
    def test_the_open_play_turn_closes_and_its_raised_cards_go_back(self, quorvan, seated, clock, status):
        turns = TestPlayTurn()
        turns.start(quorvan, seated, clock)
        seated.human.selected_cards.append(button(("Q", D)))
        seated.calls.calls.clear()
        self.cut(quorvan, clock, status)
        assert seated.root.play_button.disabled is True and seated.root.message_label.text == ""
        assert seated.human.selected_cards == [] and seated.calls.of("update_hand_display") == [()]
        seated.human.selected_cards.append(button(("Q", D)))
        seated.human.ready_to_play.set()
        run_clock(clock, 0.5)
        assert sent(seated, "play_cards") == []
        turns.start(quorvan, seated, clock)
        seated.human.selected_cards.append(button(("A", D)))
        seated.human.ready_to_play.set()
        clock.step(0.2)
        assert sent(seated, "play_cards") == [([("A", D)],)]

    def test_a_sent_play_not_yet_announced_goes_back_into_the_hand(self, quorvan, seated, clock):
        TestPlayTurn().start(quorvan, seated, clock)
        seated.human.selected_cards.append(button(("Q", D)))
        seated.human.ready_to_play.set()
        clock.step(0.2)
        assert sent(seated, "play_cards") == [([("Q", D)],)]
        seated.root.message_label.text = "Gil joined the table."
        seated.calls.calls.clear()
        self.cut(quorvan, clock, "reconnecting")
        assert seated.human.selected_cards == [] and seated.calls.of("update_hand_display") == [()]
        assert seated.root.message_label.text == "Gil joined the table."

    def test_the_open_bottom_turn_closes(self, quorvan, seated, clock):
        turns = TestBottomTurn()
        turns.start(quorvan, seated, clock)
        clock.step(0.1)
        seated.calls.calls.clear()
        self.cut(quorvan, clock, "reconnecting")
        assert seated.calls.of("hideshow_assign_button") == [(True,)]
        assert seated.root.play_button.disabled is True
        turns.select(seated, turns.BOTTOM)
        seated.human.ready_to_assign_bottom.set()
        run_clock(clock, 0.5)
        assert sent(seated, "put_down_bottom") == []

    @pytest.mark.parametrize("status", ["connected"])
    def test_without_an_open_turn_the_table_stays_as_it_is(self, quorvan, seated, clock, status):
        seated.root.message_label.text = "Gil joined the table."
        self.cut(quorvan, clock, status)
        assert seated.root.message_label.text == "Gil joined the table."
        assert seated.calls.names() == []


# The server refused the access token and a renewal could not get a new one: the user takes
# the ordinary way out of the table and of the account, on the UI thread, once.
@pytest.mark.parametrize("handler", ["on_ws_status", "on_table_ws_status"])
def test_a_refused_sign_in_signs_out_the_ordinary_way(quorvan, seated, clock, monkeypatch, handler):
    calls = seated.calls
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", True)
    monkeypatch.setattr(quorvan, "on_leave_table", calls.recorder("on_leave_table"))

    def signed_out():
        calls.recorder("on_logout_success")()
        quorvan.IS_LOGGED_IN = False
    monkeypatch.setattr(quorvan, "on_logout_success", signed_out)
    on_thread(getattr(quorvan, handler), "signed_out")
    on_thread(quorvan.on_ws_status, "signed_out")  # the other socket says the same
    assert calls.names() == []
    clock.step(0)
    assert calls.names() == ["on_leave_table", "on_logout_success"]
    assert calls.of("on_leave_table") == [(None,)]
