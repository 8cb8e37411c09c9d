"""The deal: the bots' calling rule, the person's calling buttons, the forced host, no host."""
import types

import pytest

from quorvan.round.helpers import arrange

SEVENS = {suit: [("7", suit), ("7", suit)] for suit in "♠♥♣♦"}


@pytest.fixture
def deal(quorvan, table, rounds, monkeypatch):
    monkeypatch.setattr(quorvan, "random", types.SimpleNamespace(shuffle=lambda deck: None))
    quorvan.player_host_text = "Host"
    quorvan.no_call_message = "Nobody called"

    def run(deck):
        bots = [quorvan.HumanPlayer(0, None, "7")] + [quorvan.RuleBasedBot(s, None, "7") for s in (1, 2, 3)]
        quorvan.GameScreen.trump_rank = "7"
        return bots, quorvan.deal_cards_gui(deck, bots)

    return run


def hearts(count, start=2):
    ranks = [r for r in ["2", "3", "4", "5", "6", "8", "9", "10", "J", "Q", "K", "A"]]
    return [(ranks[i % len(ranks)], "♥") for i in range(count)]


def test_a_bot_with_one_seven_and_six_cards_of_its_suit_calls_at_its_sixth_card(quorvan, table, deal, clock, caplog):
    deck = arrange(quorvan, {2: [("7", "♥")] + hearts(5)})
    bots, (seats, bottom) = deal(deck)
    clock.step(0.2)
    assert seats is bots and bottom == deck[100:]
    assert quorvan.GameScreen.host_player == 2 and quorvan.called_suit == "♥"
    assert quorvan.GameScreen.trump_suit == "♥" and quorvan.GameScreen.is_called
    assert "Player 2 called the card: ♥" in caplog.messages
    assert table.root.player_host_label[2].text == "Host"
    assert all(b.disabled for b in table.root.calling_buttons)
    assert [len(b.hand) for b in bots] == [25] * 4
    assert "The rest of the cards are dealt." in table.messages
    assert "Player 2 called the card and is the host of this round." in table.messages
    shown = [args for name, args in table.calls if name == "update_trick_display"]
    assert shown == [([], 2, ("7", "♥"), 0)]
    assert not bots[0].ready_to_play.is_set()


@pytest.mark.parametrize("seat_cards, caller", [
    ({2: [("7", "♥")] + hearts(4)}, None),                                   # five hearts
    ({1: SEVENS["♠"] + [(r, "♠") for r in "2345689"]}, None),                 # both 7s of the suit
    ({1: [("7", "♣")] + [(r, "♣") for r in "23456"],
      3: [("7", "♠")] + [(r, "♠") for r in "23456"]}, "Player 1 called the card: ♣"),  # the lower seat first
])
def test_the_bots_calling_rule(quorvan, deal, caplog, seat_cards, caller):
    deal(arrange(quorvan, seat_cards))
    calls = [m for m in caplog.messages if " called the card: " in m]
    assert calls == ([caller] if caller else [])


def test_no_bot_calls_before_its_sixth_card(quorvan, deal, caplog):
    # Seat 1 qualifies with its first six cards, but only its sixth card lets it call.
    cards = [("7", "♠")] + [(r, "♠") for r in "23456"]
    deck = arrange(quorvan, {1: cards})
    deal(deck)
    assert quorvan.GameScreen.host_player == 1
    first_call = [m for m in caplog.messages if "called the card" in m]
    assert first_call == ["Player 1 called the card: ♠"]


def test_a_bot_may_first_call_at_its_sixth_card(quorvan, deal, caplog):
    # Seat 3 qualifies with its sixth card; seat 1, dealt to before it, only with its seventh.
    deck = arrange(quorvan, {1: [(r, "♣") for r in "234568"] + [("7", "♣")],
                             3: [("7", "♠")] + [(r, "♠") for r in "23456"]})
    deal(deck)
    assert (quorvan.GameScreen.host_player, quorvan.called_suit) == (3, "♠")
    assert [m for m in caplog.messages if " called the card: " in m] == ["Player 3 called the card: ♠"]


def test_the_human_buttons_follow_the_count_of_sevens(quorvan, table, deal, clock):
    cards = [("7", "♦"), ("2", "♣"), ("7", "♦")]
    deck = arrange(quorvan, {0: cards, 2: [("7", "♥")] + hearts(5)})
    states = []
    real = quorvan.GameScreen.update_hand_display

    def hand_redraw():
        states.append(table.root.calling_buttons[3].disabled)
        real()

    quorvan.GameScreen.update_hand_display = staticmethod(hand_redraw)
    # The deal posts each card's button states, then its hand redraw; one frame after the deal
    # runs them in that order, so each redraw sees the buttons as that card left them.
    deal(deck)
    clock.step(0.2)
    assert states[:3] == [False, False, True]
    assert all(table.root.calling_buttons[i].disabled for i in (4, 5))


def test_a_forced_host_is_taken_in_seat_order_before_suit_order(quorvan, table, deal, clock, caplog):
    deck = arrange(quorvan, {0: [("7", "♦")], 1: [("7", "♠")]},
                   bottom=[("7", "♦"), ("7", "♠"), ("7", "♥"), ("7", "♥"), ("7", "♣"), ("7", "♣"),
                           ("BJ", "BJ"), ("RJ", "RJ")])
    diamonds = table.root.calling_buttons[3]
    shown = table.messages

    class Recorded(type(diamonds)):
        def __setattr__(self, name, value):
            if name == "disabled":
                shown.append(("diamonds disabled", value))
            object.__setattr__(self, name, value)

    diamonds.__class__ = Recorded
    bots, (seats, bottom) = deal(deck)
    clock.step(0.2)
    assert quorvan.GameScreen.host_player == 0 and quorvan.called_suit == "♦"
    assert "You are assigned as the host of this round." in table.messages
    # The person's calling window closes before the host is assigned.
    assert shown.index(("diamonds disabled", True)) < shown.index("You are assigned as the host of this round.")
    assert "Player 0 is assigned to call the card: ♦" in caplog.messages
    assert ("update_trump_display", (True, False)) in table.calls


def test_nobody_can_be_host_and_the_deal_stops(quorvan, table, deal, clock, caplog):
    deck = arrange(quorvan, {1: SEVENS["♠"] + SEVENS["♥"], 2: SEVENS["♣"] + SEVENS["♦"]})
    bots, result = deal(deck)
    clock.step(0.1)
    assert result == (None, None)
    assert table.root.message_label.text == "Nobody called"
    assert "No one has called, stopping the game." in caplog.messages
    assert quorvan.shutdown_flag.is_set() and bots[0].ready_to_play.is_set()


def on_the_persons_card(quorvan, monkeypatch, count, act):
    """act() on the deal's thread once the person holds `count` cards: the deal sorts the
    person's hand after each of the person's cards."""
    sort_key = quorvan.card_sort_key

    def sorting(card, trump_suit, trump_rank):
        if len(quorvan.GameScreen.human_player.hand) == count:
            act()
        return sort_key(card, trump_suit=trump_suit, trump_rank=trump_rank)

    monkeypatch.setattr(quorvan, "card_sort_key", sorting)


def test_a_stop_during_the_deal_returns_before_the_next_card(quorvan, deal, monkeypatch):
    on_the_persons_card(quorvan, monkeypatch, 3, quorvan.shutdown_flag.set)
    bots, result = deal(arrange(quorvan, {}))
    assert result == (None, None)
    assert sum(len(b.hand) for b in bots) < 100


def test_claims_made_at_once_give_one_host(quorvan, rounds):
    from support.threads import run_in_threads
    choices = [(seat, suit) for seat in range(4) for suit in ("♠", "♦")]
    for _ in range(20):
        quorvan.GameScreen.is_called = False
        won = run_in_threads(lambda i: rounds.claim_trump_call(*choices[i]), len(choices))
        assert won.count(True) == 1
        seat, suit = choices[won.index(True)]
        assert (quorvan.GameScreen.host_player, quorvan.called_suit, quorvan.GameScreen.trump_suit) == (seat, suit, suit)


def test_a_call_the_person_made_first_stands_against_the_bots(quorvan, deal, rounds, caplog, monkeypatch):
    deck = arrange(quorvan, {1: [("7", "♠")] + [(r, "♠") for r in "23456"], 0: [("7", "♦")]})
    # The person calls with the first card, long before seat 1 could call with its sixth.
    on_the_persons_card(quorvan, monkeypatch, 1, lambda: rounds.claim_trump_call(0, "♦"))
    bots, (seats, bottom) = deal(deck)
    assert quorvan.GameScreen.host_player == 0 and quorvan.called_suit == "♦"
    assert not [m for m in caplog.messages if " called the card: " in m]
