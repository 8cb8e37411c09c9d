"""The Play button's check: one table of (hand, trick, selection) and what the table does with it.

Spades are trump and 7 the trump rank throughout; the other seats' hands (for a flush lead)
hold no heart higher than a queen unless a row gives them one.
"""
import types

import pytest

H, S, C, D = "♥", "♠", "♣", "♦"
ACCEPT = "accepted"


def cards(text):
    """'5H 5H KS' -> [("5", "♥"), ("5", "♥"), ("K", "♠")]."""
    suits = {"H": H, "S": S, "C": C, "D": D}
    return [(word[:-1], suits[word[-1]]) for word in text.split()]


FILL = "2C 3C 4D 5D 6D"  # cards of no suit led below, for making up a selection

ROWS = [
    # name, hand, lead (None when the human leads), selection, expected
    ("nothing selected", "AH KC", None, "", "play_message_1"),
    ("lead of two plain suits", "AH KC", None, "AH KC", "play_message_2"),
    ("lead of a plain card and a trump", "AH 3S", None, "AH 3S", "play_message_2"),
    ("lead of a single", "AH KC", None, "AH", ACCEPT),
    ("lead of a pair", "QH QH KC", None, "QH QH", ACCEPT),
    ("lead of a run of pairs", "QH QH KH KH", None, "QH QH KH KH", ACCEPT),
    ("follow with too few cards", "3H 4H", "5H 5H", "3H", "play_message_3"),
    ("follow with too many cards", "3H 4H 5C", "5H 5H", "3H 4H 5C", "play_message_3"),
    ("a single led, a club while hearts are held", "3H 4C", "5H", "4C", "play_message_4"),
    ("a pair led, two single hearts kept back the pair", "9H 9H 3H 4H", "5H 5H", "3H 4H", "play_message_4"),
    ("a pair led, a pair of trumps instead of hearts", "9H 9H 2S 2S", "5H 5H", "2S 2S", "play_message_5"),
    ("a pair led, the pair of hearts", "9H 9H 3H 4H", "5H 5H", "9H 9H", ACCEPT),
    ("two led, the one heart held and any card", "3H 4C 5C", "5H 6H", "3H 5C", ACCEPT),
    ("two led, the one heart held left out", "3H 4C 5C", "5H 6H", "4C 5C", "play_message_5"),
    ("no heart held: anything", "4C 5C 6D", "5H 6H", "5C 6D", ACCEPT),
    ("a run led, two separate pairs held", "9H 9H JH JH 2H 3H", "5H 5H 6H 6H", "9H 9H JH JH", ACCEPT),
    ("a run led, one pair and two singles", "9H 9H JH JH 2H 3H", "5H 5H 6H 6H", "9H 9H 2H 3H", "play_message_4"),
    ("a run of three led, both pairs and two singles", "QH QH 3H 3H 4H 5H 2C", "8H 8H 9H 9H 10H 10H",
     "QH QH 3H 3H 4H 5H", ACCEPT),
    ("a run of three led, one pair only", "QH QH 3H 3H 4H 5H 2C", "8H 8H 9H 9H 10H 10H",
     "QH QH 3H 4H 5H 2C", "play_message_4"),
    ("a run of three led, a club among the singles", "QH QH 3H 3H 4H 5H 2C", "8H 8H 9H 9H 10H 10H",
     "QH QH 3H 3H 4H 2C", "play_message_5"),
    ("a flush led, every heart held must go", "3H 4H 5C", "AH KH", "3H 4H", ACCEPT),
    ("a flush led, a heart held kept back", "3H 4H 5C", "AH KH", "3H 5C", "play_message_5"),
    ("a flush with a run led, the answering run broken", "QH QH KH KH 2H 3H 4C", "8H 8H 9H 9H AH",
     "QH QH KH 2H 3H", "play_message_4"),
    ("a flush with a run led, the answering run played", "QH QH KH KH 2H 3H 4C", "8H 8H 9H 9H AH",
     "QH QH KH KH 2H", ACCEPT),
    # Two copies of a card: one selected copy never counts for both.
    ("copies: short of the suit, one of two threes", "3H 3H 2C 3C 4D", "5H 5H 6H 6H", "3H 2C 3C 4D",
     "play_message_5"),
    ("copies: short of the suit, both threes", "3H 3H 2C 3C 4D", "5H 5H 6H 6H", "3H 3H 2C 3C", ACCEPT),
    ("copies: a flush led, one of two fours held", "4H 4H 2C 3C", "AH KH QH", "4H 2C 3C", "play_message_5"),
    ("copies: a flush led, both fours held", "4H 4H 2C 3C", "AH KH QH", "4H 4H 2C", ACCEPT),
]


@pytest.fixture
def play(quorvan, table, human, monkeypatch):
    quorvan.GameScreen.trump_suit, quorvan.GameScreen.trump_rank = S, "7"
    others = [cards("JH JH 10H 10H 2D 3D"), cards("9C 9C 8C"), cards("4S 4S 5S")]
    monkeypatch.setattr(quorvan, "saved_hands", [[]] + others)
    table.play_button.disabled = False

    def press(hand, lead, selection, hands=None):
        human.hand = cards(hand)
        human.selected_cards = [types.SimpleNamespace(card=card) for card in cards(selection)]
        quorvan.GameScreen.trick_in_progress = [] if lead is None else [(1, cards(lead))]
        if hands is not None:
            monkeypatch.setattr(quorvan, "saved_hands", hands)
        table.message_label.text = ""
        quorvan.GameScreen.confirm_play(table, table.play_button)
    return press


def outcome(quorvan, table, human):
    if human.ready_to_play.is_set():
        assert table.play_button.disabled and table.message_label.text == ""
        return ACCEPT
    assert not table.play_button.disabled
    (key,) = [name for name in ("play_message_1", "play_message_2", "play_message_3", "play_message_4",
                                "play_message_5") if getattr(quorvan, name) == table.message_label.text]
    return key


@pytest.mark.parametrize("name, hand, lead, selection, expected", ROWS, ids=[row[0] for row in ROWS])
def test_the_selection_against_the_lead(quorvan, table, human, play, name, hand, lead, selection, expected):
    quorvan.GameScreen.flush_msg = "untouched"
    play(hand, lead, selection)
    assert outcome(quorvan, table, human) == expected
    assert quorvan.GameScreen.flush_msg == "untouched" and human.is_flush_failed is False


@pytest.mark.parametrize("lead, others, status, failed, message", [
    # Nobody holds a heart above the king: the flush stands.
    ("AH KH", [cards("QH JH"), cards("2C"), cards("3D")], False, [], "flush_message_S"),
    # Seat 2 holds the ace of hearts: the lowest beaten single is played alone.
    ("KH QH", [cards("2C"), cards("AH 3C"), cards("3D")], True, cards("QH"), "flush_message_1"),
    # Seat 3 holds a higher pair: the led pair alone is played.
    ("AH 5H 5H", [cards("2C"), cards("3D"), cards("9H 9H")], True, cards("5H 5H"), "flush_message_2"),
    # A hand nobody knows (an online seat) beats nothing.
    ("KH QH", [None, None, None], False, [], "flush_message_S"),
])
def test_a_flush_lead_is_accepted_with_its_outcome_written_first(quorvan, table, human, play, lead, others,
                                                                 status, failed, message):
    play(lead + " 2C", None, lead, hands=[None] + others)
    assert outcome(quorvan, table, human) == ACCEPT
    assert human.is_flush_failed is status and human.flush_failed_cards == failed
    assert quorvan.GameScreen.flush_msg == getattr(quorvan, message)


def test_without_saved_hands_a_flush_stands(quorvan, table, human, play, monkeypatch):
    monkeypatch.setattr(quorvan, "saved_hands", None)
    play("KH QH", None, "KH QH")
    assert outcome(quorvan, table, human) == ACCEPT and human.is_flush_failed is False


# The shape refusal answers a card of another suit on a single lead as well as pairs and
# tractors kept back: its words in each language name the suit and every shape.
@pytest.mark.parametrize("language, words", [("ENG", ["suit", "single", "pair", "tractor"]),
                                             ("CHN", ["花色", "单张", "对子", "拖拉机"])])
def test_the_shape_refusal_speaks_of_the_suit_and_every_shape(quorvan, table, human, play, language, words):
    quorvan.set_gui_language(language, True)
    play("3H 4C", "5H", "4C")
    shown = table.message_label.text
    assert shown == quorvan.play_message_4
    assert [word for word in words if word not in shown.lower()] == []


def test_a_refusal_changes_only_the_message_line(quorvan, table, human, play):
    play("9H 9H 3H 4H", "5H 5H", "3H 4H")
    assert [b.card for b in human.selected_cards] == cards("3H 4H") and human.hand == cards("9H 9H 3H 4H")
    assert not table.play_button.disabled and not human.ready_to_play.is_set()
    play("9H 9H 3H 4H", "5H 5H", "9H 9H")
    assert outcome(quorvan, table, human) == ACCEPT
