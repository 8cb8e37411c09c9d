"""The entrance of the round events: before any handler acts, an event is asked whether it is for
the round the table the user sits at shows, or is about to show, and whether the turn it opens
is still open. The events name no round, table or trick, as the server sends them: the table
socket's order tells the rounds and tricks, and the hands the events gave tell the user's turns.
A repeated, stale or foreign event is dropped with one log line; the user's events of the round
the table is about to deal wait for its deal, and the two sockets' order may differ from the
order the server sent them in."""
import logging
import time
import types

import pytest

from .conftest import run_clock, until
from .test_presence_events import C, D, H, S, cards, notify as private
from .test_table_events import notify as public

ME = 2  # the user's seat

# The handlers' pauses (a second after a deal's start or end, on the thread that delivers) and
# their posts' delays at a hundredth: the entrance decides before any of them.
pytestmark = pytest.mark.usefixtures("fast_pace")


def button(card):
    return types.SimpleNamespace(card=card)


@pytest.fixture
def seated(quorvan, seat_user):
    """The user at seat 2 of a table it manages, the turns and the table's handlers for real."""
    quorvan.suit_names = {S: "Spades", H: "Hearts", C: "Clubs", D: "Diamonds", "BJ": "Black Joker",
                          "RJ": "Red Joker"}
    yield seat_user(ME, True, "on_round_results", "open_anticall_popup", "hideshow_assign_button")
    # The user leaves: the events still waiting for this table are dropped (and logged) in this
    # test, not at the first event of the next one, whatever order the tests run in.
    quorvan.table_ws = None
    quorvan.on_table_ws_status("reconnecting")


def drops(caplog):
    return [r.getMessage() for r in caplog.records if r.getMessage().startswith("Dropped the ")]


def sent(seated, kind):
    return [args for name, args in seated.socket.sent if name == kind]


def deliver(quorvan, message):
    """A message as its socket hands it to the game: presence events are namespaces, table
    events records."""
    if isinstance(message, dict):
        quorvan.on_table_ws_event(message)
    else:
        quorvan.on_ws_event(message)


HAND = [("K", H), ("5", H), ("2", C)]
LEAD = [[1, cards(("9", H))]]


def turn(hand=HAND, trick=LEAD):
    """The user's turn to play: every seat's hand by seat, the user's at seat 2."""
    hands = [cards(("3", S))] * 4
    hands[ME] = [list(card) for card in hand]
    return private("card.play", saved_hands=hands, trick=trick)


@pytest.mark.usefixtures("tricks_begun")
class TestARepeatedTurn:
    def play(self, quorvan, seated, clock, card):
        seated.human.selected_cards.append(button(card))
        seated.human.ready_to_play.set()
        clock.step(0.2)

    def test_a_turn_repeated_after_the_users_play_stays_closed(self, quorvan, seated, clock, caplog):
        quorvan.GameScreen.trump_suit = S
        quorvan.on_ws_event(turn())
        run_clock(clock, 0.2)
        assert seated.root.play_button.disabled is False
        self.play(quorvan, seated, clock, ("5", H))
        assert sent(seated, "play_cards") == [([("5", H)],)]
        quorvan.on_table_ws_event(public("card.played", player=ME, trick_leader=1, played_cards=cards(("5", H))))
        quorvan.on_ws_event(turn())  # the server repeats its last event
        run_clock(clock, 0.5)
        assert seated.root.play_button.disabled is True
        assert seated.root.message_label.text != "If taking more than one minute, server will play for you."
        assert sorted(seated.human.hand) == sorted([("K", H), ("2", C)])
        self.play(quorvan, seated, clock, ("K", H))
        assert len(sent(seated, "play_cards")) == 1
        assert drops(caplog) == [
            "Dropped the presence socket's card.play: the user's play in trick 1 was announced already."]

    def test_a_turn_repeated_before_the_users_play_is_not_opened_again(self, quorvan, seated, clock, caplog):
        quorvan.on_ws_event(turn())
        run_clock(clock, 0.2)
        seated.human.selected_cards.append(button(("K", H)))  # raised, not yet played
        seated.calls.calls.clear()
        quorvan.on_ws_event(turn())
        run_clock(clock, 0.3)
        assert [b.card for b in seated.human.selected_cards] == [("K", H)] and seated.calls.calls == []
        assert drops(caplog) == ["Dropped the presence socket's card.play: the turn to play trick 1 was taken already."]

    def test_a_turn_whose_trick_holds_the_users_play_is_no_turn(self, quorvan, seated, clock, caplog):
        quorvan.on_ws_event(turn(trick=LEAD + [[ME, cards(("5", H))]]))
        run_clock(clock, 0.3)
        assert seated.root.play_button.disabled is True and quorvan.saved_hands is None
        assert drops(caplog) == ["Dropped the presence socket's card.play: its trick holds the user's play already."]

    def test_the_next_turn_may_come_before_the_users_play_is_announced(self, quorvan, seated, clock, caplog):
        """The presence socket may bring the turn of trick 2 before the table socket brings the
        user's play in trick 1."""
        quorvan.on_ws_event(turn())
        run_clock(clock, 0.2)
        self.play(quorvan, seated, clock, ("5", H))
        quorvan.on_ws_event(turn(hand=[("K", H), ("2", C)], trick=[]))
        quorvan.on_table_ws_event(public("card.played", player=ME, trick_leader=1, played_cards=cards(("5", H))))
        run_clock(clock, 0.2)
        assert seated.root.play_button.disabled is False
        self.play(quorvan, seated, clock, ("K", H))
        assert sent(seated, "play_cards") == [([("5", H)],), ([("K", H)],)]
        assert drops(caplog) == []

    def test_a_play_announced_after_the_next_turn_leaves_the_hand_of_that_turn(self, quorvan, seated, clock, caplog):
        """The next turn's hand already lacks the card played: a later announcement of that play
        takes no second copy out of the hand, and closes no turn."""
        joker = ("BJ", "BJ")
        quorvan.GameScreen.trump_suit = S
        quorvan.on_ws_event(turn(hand=[joker, joker], trick=[]))
        run_clock(clock, 0.2)
        self.play(quorvan, seated, clock, joker)
        quorvan.on_ws_event(turn(hand=[joker], trick=[]))
        quorvan.on_table_ws_event(public("card.played", player=ME, trick_leader=ME, played_cards=cards(joker)))
        run_clock(clock, 0.3)
        assert seated.human.hand == [joker] and seated.root.play_button.disabled is False
        self.play(quorvan, seated, clock, joker)
        assert sent(seated, "play_cards") == [([joker],), ([joker],)] and drops(caplog) == []

    def test_a_single_played_from_a_pair_leaves_the_other_copy_to_play(self, quorvan, seated, clock, caplog):
        """Two decks: the user leads one of two equal cards, the table announces it before the
        next turn, as it ordinarily does, and the next turn holds the other copy."""
        nine = ("9", C)
        quorvan.on_ws_event(turn(hand=[nine, nine, ("K", H)], trick=[]))
        run_clock(clock, 0.2)
        self.play(quorvan, seated, clock, nine)
        quorvan.on_table_ws_event(public("card.played", player=ME, trick_leader=ME, played_cards=cards(nine)))
        for seat in (3, 0, 1):
            quorvan.on_table_ws_event(public("card.played", player=seat, trick_leader=ME,
                                             played_cards=cards(("2", C))))
        quorvan.on_table_ws_event(public("trick.started"))
        quorvan.on_ws_event(turn(hand=[nine, ("K", H)], trick=[]))
        run_clock(clock, 0.3)
        assert seated.root.play_button.disabled is False and sorted(seated.human.hand) == [nine, ("K", H)]
        self.play(quorvan, seated, clock, nine)
        assert sent(seated, "play_cards") == [([nine],), ([nine],)] and drops(caplog) == []

    def test_the_users_play_announced_twice_leaves_the_hand_once(self, quorvan, seated, clock, caplog):
        seated.human.hand = [("9", C), ("9", C), ("3", S)]
        for _ in range(2):
            quorvan.on_table_ws_event(public("card.played", player=ME, trick_leader=ME, played_cards=cards(("9", C))))
        assert seated.human.hand == [("9", C), ("3", S)]
        assert drops(caplog) == ["Dropped the table socket's card.played: the play in trick 1 was taken already."]


@pytest.mark.usefixtures("tricks_begun")
class TestTheUsersRoundGoneBy:
    """The presence socket brings the user's side of the rounds in its own order: once it went
    past a round (its result, the next deal), no turn of that round is the user's to play, however
    far the table socket lags behind."""

    NEXT_DEAL = private("card.dealt", hand=cards(("A", S)), calling_card_counts={})
    RESULT = private("round.result", is_winner=True, is_1v3=False, total_attack_score=95, num_user=2)

    @pytest.mark.parametrize("gone_by", [[RESULT, NEXT_DEAL], [NEXT_DEAL]], ids=["its result", "the next deal"])
    def test_an_open_turn_closes_and_play_sends_nothing(self, quorvan, seated, clock, caplog, gone_by):
        quorvan.on_ws_event(turn())
        run_clock(clock, 0.3)
        assert seated.root.play_button.disabled is False
        seated.human.selected_cards.append(button(("5", H)))
        for event in gone_by:
            quorvan.on_ws_event(event)
        run_clock(clock, 0.3)
        assert seated.root.play_button.disabled is True and seated.human.selected_cards == []
        seated.human.selected_cards.append(button(("5", H)))
        seated.human.ready_to_play.set()
        run_clock(clock, 0.5)
        assert sent(seated, "play_cards") == []
        assert sorted(seated.human.hand) == sorted(HAND)  # the next deal waits for the table's

    def test_a_turn_that_waited_for_the_table_does_not_open_once_its_round_is_gone_by(self, quorvan, seated, clock,
                                                                                    caplog):
        """The table socket is a round behind: round 2's turn waits for the table's view of round
        2, and the presence socket goes on to round 3 before that comes."""
        quorvan.on_ws_event(self.RESULT)
        quorvan.on_ws_event(self.NEXT_DEAL)
        quorvan.on_ws_event(turn(hand=[("A", S)], trick=[]))
        quorvan.on_ws_event(private("round.result", is_winner=False, is_1v3=False, total_attack_score=20,
                                    num_user=2))
        quorvan.on_ws_event(private("card.dealt", hand=cards(("Q", D)), calling_card_counts={}))
        for event in (public("round.ended", reason="finished"), public("table.started"), public("deal.started"),
                      REVEAL):
            quorvan.on_table_ws_event(event)
        run_clock(clock, 0.5)
        assert seated.root.play_button.disabled is True and sent(seated, "play_cards") == []
        assert seated.calls.of("on_round_results") == [(True, False, 95, 2), (False, False, 20, 2)]
        assert drops(caplog) == [f"Dropped the presence socket's {name}: the user's side of its round is over."
                                 for name in ("card.dealt", "card.play")]


@pytest.mark.usefixtures("dealt")
class TestARepeatedBottomTurn:
    HAND = [("3", S), ("4", S), ("5", S), ("6", S), ("8", S), ("9", S), ("10", S), ("J", S), ("A", D), ("K", D)]

    def bury(self, seated, clock):
        seated.human.selected_cards.extend(button(card) for card in self.HAND[:8])
        seated.human.ready_to_assign_bottom.set()
        run_clock(clock, 0.3)

    def bottom(self):
        return private("card.bottom", hand=cards(*self.HAND), is_baguo=False, calling_card_counts={H: 0})

    def test_the_bottom_turn_repeated_after_the_bottom_is_down_stays_closed(self, quorvan, seated, clock, caplog):
        quorvan.on_ws_event(self.bottom())
        clock.step(0)
        self.bury(seated, clock)
        assert len(sent(seated, "put_down_bottom")) == 1 and seated.human.hand == [("A", D), ("K", D)]
        seated.calls.calls.clear()
        quorvan.on_ws_event(self.bottom())
        clock.step(0)
        assert seated.human.hand == [("A", D), ("K", D)] and seated.calls.of("hideshow_assign_button") == []
        self.bury(seated, clock)
        assert len(sent(seated, "put_down_bottom")) == 1
        assert drops(caplog) == ["Dropped the presence socket's card.bottom: the bottom turn was taken already."]

    def test_a_bottom_turn_after_the_table_showed_the_bottom_down_is_stale(self, quorvan, seated, clock, caplog):
        quorvan.on_table_ws_event(public("card.bottom", host_player=ME))
        seated.human.hand = [("A", D)]
        quorvan.on_ws_event(self.bottom())
        clock.step(0)
        assert seated.human.hand == [("A", D)]
        assert drops(caplog) == ["Dropped the presence socket's card.bottom: the bottom is down already."]

    @pytest.mark.parametrize("opened", [False, True])
    def test_the_server_buries_once_for_each_bottom_turn(self, quorvan, seated, clock, caplog, opened):
        if opened:
            quorvan.on_ws_event(self.bottom())
            clock.step(0)
        seated.human.hand = [("A", D)]
        quorvan.on_ws_event(private("bottom.timeout", hand=cards(("Q", C))))
        quorvan.on_ws_event(private("bottom.timeout", hand=cards(("J", C))))
        assert seated.human.hand == ([("Q", C)] if opened else [("A", D)])
        assert drops(caplog) == ["Dropped the presence socket's bottom.timeout: no bottom turn is open."] * (
            1 if opened else 2)


class TestARepeatedDeal:
    def test_a_deal_repeated_mid_round_keeps_the_round(self, quorvan, seated, clock, caplog):
        screen = quorvan.GameScreen
        quorvan.on_table_ws_event(public("deal.started"))
        quorvan.on_table_ws_event(public("card.called", called_suit=H, host_player=0, nickname="Bo"))
        quorvan.on_table_ws_event(public("deal.finished", host_player=0))
        quorvan.on_table_ws_event(public("called_card.reveal", called_suit=H, trump_suit=H, host_player=0))
        run_clock(clock, 0.5)
        seated.root.message_label.text = "Bo says: go"
        quorvan.on_table_ws_event(public("deal.started"))
        run_clock(clock, 0.5)
        assert (screen.trump_suit, screen.called_suit, screen.host_player, screen.is_called) == (H, H, 2, True)
        assert seated.root.leave_button.disabled is False and seated.root.message_label.text == "Bo says: go"
        assert drops(caplog) == ["Dropped the table socket's deal.started: its round was dealt already."]

    def test_the_next_rounds_deal_starts_afresh_after_the_table_socket_was_cut(self, quorvan, seated, clock, caplog):
        screen = quorvan.GameScreen
        quorvan.on_table_ws_event(public("deal.started"))
        quorvan.on_table_ws_event(public("card.called", called_suit=H, host_player=0, nickname="Bo"))
        quorvan.on_table_ws_status("reconnecting")  # the end of the round is lost in the gap
        quorvan.on_table_ws_status("connected")
        quorvan.on_table_ws_event(public("deal.started"))
        assert (screen.called_suit, screen.host_player, screen.is_called) == (None, None, False)
        clock.step(0)
        assert seated.root.message_label.text == "Dealing cards..." and drops(caplog) == []


# Each case: what the table showed before, then the event that must change nothing.
DEALT = private("card.dealt", hand=cards(("7", S), ("2", C)), calling_card_counts={S: 1})
DEAL = public("deal.started")
# The result comes on the presence socket, which brings the user's turns too: a turn after it is
# stale.
RESULT_FIRST = [DEAL, private("round.result", is_winner=True, is_1v3=False, total_attack_score=95, num_user=2)]
DEALT_HAND = private("card.dealt", hand=cards(*HAND), calling_card_counts={})
REVEAL = public("called_card.reveal", called_suit=H, trump_suit=H, host_player=0)
STALE = {
    "a turn whose hand the user never held": ([DEAL, DEALT_HAND, REVEAL], turn(hand=[("A", S), ("K", H)])),
    "a turn whose trick is not the table's": (
        [DEAL, DEALT_HAND, public("trick.started"), public("card.played", player=1, trick_leader=1,
                                                           played_cards=cards(("Q", H)))], turn()),
    "a turn of the round before, after the next deal": (
        [DEAL, DEALT_HAND, public("round.ended", reason="finished"), public("table.started"), DEAL], turn()),
    "a trick started again before any play": ([DEAL, public("trick.started")], public("trick.started")),
    "a turn of a round that has ended": ([DEAL, public("round.ended", reason="finished")], turn()),
    "a table event of a round that has ended": ([public("round.ended", reason="finished")],
                                                public("trick.started")),
    "a turn of a round whose result came": (RESULT_FIRST, turn()),
    "the finished deal again": ([DEAL, private("deal.finished", hand=cards(("A", S)))],
                                private("deal.finished", hand=cards(("K", S)))),
    "the counter-call offer again": ([DEAL, private("anti_call.calling", anti_suits=[S])],
                                     private("anti_call.calling", anti_suits=[S])),
    "a turn of a round whose deal the table did not show": ([public("trick.started")], turn()),
    "a card dealt once the table showed its round without the deal": ([public("card.called", called_suit=H,
                                                                              host_player=0, nickname="Bo")], DEALT),
    "a counter-caller's bottom turn once the tricks began": (
        [DEAL, public("trick.started")],
        private("anti_call.called", hand=cards(("7", S)), calling_card_counts={}, anti_called_trump=S,
                anti_suits=[S])),
}


@pytest.mark.parametrize("before, event", STALE.values(), ids=STALE.keys())
def test_a_foreign_or_stale_event_changes_nothing(quorvan, seated, clock, caplog, before, event):
    for message in before:
        deliver(quorvan, message)
    run_clock(clock, 8.0)  # past the counter-call offer's popup
    seated.human.hand = [("A", H)]
    seated.calls.calls.clear()
    shown = (seated.root.message_label.text, [b.disabled for b in seated.root.calling_buttons],
             seated.root.play_button.disabled, quorvan.saved_hands)
    caplog.clear()
    deliver(quorvan, event)
    run_clock(clock, 8.0)
    assert seated.calls.calls == [] and seated.human.hand == [("A", H)]
    assert (seated.root.message_label.text, [b.disabled for b in seated.root.calling_buttons],
            seated.root.play_button.disabled, quorvan.saved_hands) == shown
    assert len(drops(caplog)) == 1
    assert all(r.levelno == logging.WARNING for r in caplog.records if r.getMessage().startswith("Dropped"))


class TestTheRoundsResult:
    RESULT = {"is_winner": True, "is_1v3": False, "total_attack_score": 95, "num_user": 2}

    @pytest.mark.usefixtures("dealt")
    def test_a_result_is_taken_once(self, quorvan, seated, clock, caplog):
        for _ in range(2):
            quorvan.on_ws_event(private("round.result", **self.RESULT))
        clock.step(0.2)
        assert seated.calls.of("on_round_results") == [(True, False, 95, 2)]
        assert drops(caplog) == ["Dropped the presence socket's round.result: the round's result was taken already."]

    @pytest.mark.usefixtures("dealt")
    def test_a_result_may_follow_the_tables_end_of_its_round(self, quorvan, seated, clock, caplog):
        quorvan.on_table_ws_event(public("round.ended", reason="finished"))
        quorvan.on_ws_event(private("round.result", **self.RESULT))
        clock.step(0.2)
        assert seated.calls.of("on_round_results") == [(True, False, 95, 2)] and drops(caplog) == []

    @pytest.mark.usefixtures("dealt")
    def test_the_tables_last_events_of_its_round_may_follow_the_result(self, quorvan, seated, clock, caplog):
        """The table socket does not keep the presence socket's order: the result may come before
        the table's last play and its end of the round."""
        quorvan.on_ws_event(private("round.result", **self.RESULT))
        for event in (public("trick.started"), public("card.played", player=1, trick_leader=1,
                                                      played_cards=cards(("5", H))),
                      public("round.ended", reason="finished")):
            quorvan.on_table_ws_event(event)
        clock.step(0.2)
        assert seated.calls.of("on_round_results") == [(True, False, 95, 2)] and drops(caplog) == []
        assert not seated.root.leave_button.disabled

    @pytest.mark.parametrize("late", [0.0, 0.05], ids=["after the next deal", "just before it"])
    def test_a_result_counts_for_its_round_when_the_next_round_has_started(self, quorvan, seated, clock, caplog,
                                                                          late):
        """The presence socket may bring the result after the table socket brought the next
        round's start, or just before it: it counts once, for its round."""
        for event in (public("deal.started"), DEALT, public("round.ended", reason="finished"),
                      public("table.started")):
            deliver(quorvan, event)
        result = private("round.result", **self.RESULT)
        if late:
            quorvan.on_ws_event(result)
            clock.step(late)
        quorvan.on_table_ws_event(public("deal.started"))
        if not late:
            quorvan.on_ws_event(result)
        quorvan.on_ws_event(result)
        run_clock(clock, 0.3)
        assert seated.calls.of("on_round_results") == [(True, False, 95, 2)]
        assert drops(caplog) == ["Dropped the presence socket's round.result: the round's result was taken already."]


def test_a_dealt_card_that_comes_while_the_table_sets_up_its_deal_keeps_its_call(quorvan, seated, clock, caplog):
    """The presence socket's thread may bring the first dealt card while the table socket's
    thread is still setting the round back for the deal: the card waits for the table's clearing,
    which would switch off the calling button it enables (the user holds a 7 of spades)."""
    arrived = []

    class SeatOfTheDeal(type(seated.human)):
        armed = False

        def __setattr__(self, name, value):
            super().__setattr__(name, value)
            if self.armed and name == "has_anti_called" and not arrived:  # the deal's reset is under way
                arrived.append(name)
                quorvan.on_ws_event(DEALT)
    quorvan.GameScreen.human_player = human = SeatOfTheDeal(0, None, "7")
    SeatOfTheDeal.armed = True
    seated.calls.draw_for_real("clear_host_label")
    quorvan.on_table_ws_event(public("deal.started"))
    run_clock(clock, 0.5)
    assert arrived and sorted(human.hand) == sorted([("7", S), ("2", C)])
    assert seated.root.calling_buttons[0].disabled is False  # the spades call is offered
    assert drops(caplog) == []


def test_the_users_hand_may_come_before_the_tables_deal(quorvan, seated, clock, caplog):
    """The presence socket may bring the first dealt card before the table socket brings the
    deal's start."""
    quorvan.on_ws_event(DEALT)
    quorvan.on_table_ws_event(public("deal.started"))
    quorvan.on_ws_event(private("card.dealt", hand=cards(("7", S), ("2", C), ("K", D)), calling_card_counts={S: 1}))
    clock.step(0)
    assert len(seated.human.hand) == 3 and seated.root.leave_button.disabled is True
    assert drops(caplog) == []


BOTTOM_HAND = [("3", S), ("4", S), ("5", S), ("6", S), ("8", S), ("9", S), ("10", S), ("J", S), ("A", D), ("K", D)]
AHEAD = [private("card.dealt", hand=cards(("A", D)), calling_card_counts={}),
         private("card.dealt", hand=cards(("A", D), ("K", D)), calling_card_counts={}),
         private("deal.finished", hand=cards(("A", D), ("K", D)))]
BOTTOM = private("card.bottom", hand=cards(*BOTTOM_HAND), is_baguo=False, calling_card_counts={})
OFFER = private("anti_call.calling", anti_suits=[S])


def shows_the_turn(seated, turn):
    if turn is BOTTOM:
        return sorted(seated.human.hand) == sorted(BOTTOM_HAND) and seated.calls.of("hideshow_assign_button") == [
            (False,)]
    return sorted(seated.human.hand) == [("A", D), ("K", D)] and seated.root.calling_buttons[0].disabled is False


@pytest.mark.parametrize("turn", [BOTTOM, OFFER], ids=["the bottom turn", "the counter-call offer"])
@pytest.mark.parametrize("table_before", [
    [],
    [public("table.started")],
    [public("table.started"), public("deal.finished", host_player=ME)],  # the table's own start comes late
    # Round 1 ends as its deal is made: its dealt card is the user's last, and the next one, which
    # does not hold it, begins the user's next round.
    [public("deal.started"), DEALT, public("round.ended", reason="no_call"), public("table.started")],
], ids=["first round", "after the table's start", "after the table's end of the deal", "the next round"])
def test_the_users_deal_ahead_of_the_tables_waits_for_it(quorvan, seated, clock, caplog, table_before, turn):
    """The presence socket may bring the user's deal and the turn after it (the bottom, or the
    counter-call offer) before the table socket brings the deal's start: they wait for it, then go
    to their handlers in their order."""
    for event in table_before:
        deliver(quorvan, event)
    run_clock(clock, 0.3)
    seated.calls.calls.clear()
    seated.human.hand = []
    for event in AHEAD + [turn]:
        quorvan.on_ws_event(event)
    run_clock(clock, 0.3)
    assert seated.human.hand == [] and seated.calls.calls == []
    quorvan.on_table_ws_event(public("deal.started"))
    run_clock(clock, 0.5)
    assert shows_the_turn(seated, turn)
    assert drops(caplog) == []


def test_a_turn_the_server_went_past_while_it_waited_does_not_open(quorvan, seated, clock, caplog):
    """The bottom turn and the server's burying for the user both waited for the table's deal:
    the turn is gone by then, and the hand is the one the server left."""
    buried = [("A", D), ("K", D)]
    for event in AHEAD + [BOTTOM, private("bottom.timeout", hand=cards(*buried))]:
        quorvan.on_ws_event(event)
    quorvan.on_table_ws_event(public("deal.started"))
    run_clock(clock, 0.5)
    assert seated.calls.of("hideshow_assign_button") == [(True,)]  # the time-out's, no turn opened
    assert sorted(seated.human.hand) == sorted(buried)
    assert seated.root.message_label.text == "You timed out. System automatically put 8 cards to bottom."
    assert drops(caplog) == ["Dropped the presence socket's card.bottom: a later event of its round came already."]


def test_a_card_dealt_after_the_finished_deal_is_the_next_rounds(quorvan, seated, clock, caplog):
    """A deal finished and no result came (the round ended without one, say with an invalid play
    of another player): the next dealt card begins the user's next round, which waits for the
    table's next deal."""
    for event in (public("deal.started"), private("deal.finished", hand=cards(("A", S))),
                  public("round.ended", reason="invalid_play"), public("table.started")):
        deliver(quorvan, event)
    quorvan.on_ws_event(DEALT)
    run_clock(clock, 0.3)
    assert seated.human.hand == [("A", S)]
    quorvan.on_table_ws_event(public("deal.started"))
    run_clock(clock, 0.3)
    assert sorted(seated.human.hand) == sorted([("7", S), ("2", C)]) and drops(caplog) == []


def test_the_users_deal_after_a_presence_cut_over_a_whole_round_is_the_tables_round(quorvan, seated, clock,
                                                                                     caplog):
    """The presence socket was cut from the user's deal to past the next round (that round's
    deal and both results lost): back, the user's dealt cards are of the round the table shows,
    and show."""
    quorvan.on_table_ws_event(public("deal.started"))
    quorvan.on_ws_event(DEALT)
    run_clock(clock, 0.3)
    quorvan.on_ws_status("reconnecting")
    for _ in range(2):
        for event in (public("round.ended", reason="finished"), public("table.started"), public("deal.started")):
            quorvan.on_table_ws_event(event)
        run_clock(clock, 0.3)
    quorvan.on_ws_status("connected")
    hand = [("K", D), ("4", H), ("9", C)]
    quorvan.on_ws_event(private("card.dealt", hand=cards(*hand), calling_card_counts={}))
    run_clock(clock, 0.5)
    assert sorted(seated.human.hand) == sorted(hand) and drops(caplog) == []


def test_the_users_events_of_a_round_the_table_shows_midway_are_dropped(quorvan, seated, clock, caplog):
    """Events that waited for a round the table then shows without its start (the user came
    back to it) never count."""
    quorvan.on_ws_event(AHEAD[0])
    quorvan.on_ws_event(turn(hand=[("A", D)], trick=[]))
    quorvan.on_table_ws_event(public("card.played", player=1, trick_leader=1, played_cards=cards(("9", H))))
    run_clock(clock, 0.3)
    assert seated.human.hand == [] and seated.root.play_button.disabled is True
    assert drops(caplog) == [f"Dropped the presence socket's {name}: the table did not show its round's deal."
                             for name in ("card.dealt", "card.play")]


def test_a_socket_the_user_no_longer_sits_at_is_not_heard(quorvan, seated, clock, game_server, caplog):
    """Two real table sockets on the stand-in: once table_ws holds the second, what the first
    still delivers (its messages and its end) reaches no handler."""
    from QuorvCode.services import sockethub
    from support.gameserver.world import Table
    account = game_server.add_account("ada@example.com", "correct horse", nickname="Ada")
    with game_server.world.lock:
        for table_id in ("t7", "t8"):
            game_server.world.tables[table_id] = Table(table_id, account.user_id, seats={account.user_id: ME})
    tokens = types.SimpleNamespace(access_token=game_server.sign_in(account)[0], refresh_if_needed=lambda: True)
    client = types.SimpleNamespace(base_url=game_server.api_url, token_manager=tokens)

    def manager(table_id):
        made = sockethub.GameTableWebSocketManager(
            api_client=client, table_id=table_id, ws_path_tpl=f"/ws/gametable/{table_id}/",
            on_status=quorvan.on_table_ws_status, on_event=quorvan.on_table_ws_event,
            socket_base=game_server.socket_url)
        return made
    given_up, current = manager("t7"), manager("t8")
    quorvan.table_ws = current
    given_up.start()
    current.start()
    try:
        until(clock, lambda: game_server.table_peer("t7", account.user_id) and game_server.table_peer(
            "t8", account.user_id), seconds=10)
        until(clock, lambda: quorvan.table_seats.get("2", {}).get("user_id") == account.user_id, seconds=10)
        clock.step(0.1)
        lines = []
        seated.root.message_label.bind(text=lambda label, text: lines.append(text))
        old = game_server.table_peer("t7", account.user_id)
        old.notify("table.chat_message", sender_name="Old", message="from the table left")
        old.close(1000, "table_dissolved")  # its end for good
        game_server.table_peer("t8", account.user_id).notify("table.chat_message", sender_name="Bo", message="hi")
        until(clock, lambda: seated.root.message_label.text == "Bo says: hi", seconds=10)
        until(clock, lambda: old.closed.is_set(), seconds=10)
        time.sleep(0.5)  # what the first socket read before its end is delivered meanwhile
        clock.step(0.5)
        assert lines == ["Bo says: hi"]
        assert quorvan.table_ws is current and quorvan.GameScreen.game_app.root is seated.root
    finally:
        given_up.disconnect()
        current.disconnect()


def test_events_of_a_round_the_table_never_dealt_hold_back_nothing(quorvan, seated, clock, caplog):
    """The user's events that waited for a deal the table never showed are dropped once the
    user's round is over, and the next round's events go through; the result, which the user
    was dealt into, counts."""
    quorvan.on_table_ws_event(public("table.started"))
    quorvan.on_ws_event(DEALT)
    quorvan.on_ws_event(private("round.result", **TestTheRoundsResult.RESULT))
    for event in ("round.ended", "table.started", "deal.started"):
        quorvan.on_table_ws_event(public(event))
    quorvan.on_ws_event(private("card.dealt", hand=cards(("K", D)), calling_card_counts={}))
    run_clock(clock, 0.3)
    assert seated.human.hand == [("K", D)] and seated.calls.of("on_round_results") == [(True, False, 95, 2)]
    assert drops(caplog) == ["Dropped the presence socket's card.dealt: the user's side of its round is over."]
