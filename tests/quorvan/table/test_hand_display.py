"""The hand as a row of card buttons: its order, its place, raising cards and redrawing them."""
import logging

import pytest

H, S, C, D = "♥", "♠", "♣", "♦"


def card_buttons(table):
    """The hand's card buttons in hand order (left to right)."""
    (container,) = table.hand_layout.children
    return [holder.children[0] for holder in reversed(container.children)]


def lift(quorvan):
    return quorvan.dp(20 * quorvan.GameScreen.scale_y)


@pytest.mark.parametrize("hand, trump_suit, shown", [
    # The trump-rank run follows the trump suit, then spades, hearts, clubs, diamonds.
    ([("BJ", "BJ"), ("7", H), ("7", H), ("7", D), ("7", C), ("7", S), ("A", H)], H,
     [("BJ", "BJ"), ("7", H), ("7", H), ("7", S), ("7", C), ("7", D), ("A", H)]),
    # A joker as trump: suit order only.
    ([("7", D), ("7", S), ("7", C), ("7", H)], "BJ", [("7", S), ("7", H), ("7", C), ("7", D)]),
    # A single trump-rank card and no trump suit: unchanged.
    ([("A", S), ("7", D), ("K", S)], None, [("A", S), ("7", D), ("K", S)]),
])
def test_the_trump_rank_run_is_put_in_display_order_in_the_hand_itself(quorvan, table, human, hand, trump_suit,
                                                                       shown):
    quorvan.GameScreen.trump_suit = trump_suit
    human.hand = hand
    same_list = human.hand
    quorvan.GameScreen.update_hand_display()
    assert human.hand is same_list and human.hand == shown
    assert [button.card for button in card_buttons(table)] == shown


def test_the_row_is_centred_above_the_bottom_edge_with_the_card_files(quorvan, table, human):
    human.hand = [("10", H), ("A", S), ("RJ", "RJ"), ("7", D)]
    screen = quorvan.GameScreen
    screen.card_width, screen.card_height, screen.overlap_step_width = 100.0, 120.0, 30.0
    screen.update_hand_display()
    (container,) = table.hand_layout.children
    width = 3 * 30 + 100
    assert tuple(container.size) == (width, 120)
    assert tuple(container.pos) == ((1000 - width) * 0.5, 800 * 0.04)
    holders = list(reversed(container.children))
    assert [tuple(h.pos) for h in holders] == [((1000 - width) * 0.5 + 30 * i, 32) for i in range(4)]
    assert [h.children[0].source.rsplit("/", 1)[-1] for h in holders] == ["102.png", "A1.png", "RJ.png", "74.png"]
    assert all(not h.children[0].hover_enabled for h in holders)


def test_a_press_raises_a_card_and_a_second_one_lowers_it_to_where_it_was(quorvan, table, human, clock,
                                                                          monkeypatch):
    from QuorvCode import quietbind
    monkeypatch.setattr(quietbind, "_clock", lambda: clock.now)
    human.hand = [("A", S), ("K", S)]
    quorvan.GameScreen.update_hand_display()
    first, second = card_buttons(table)
    start = tuple(first.pos)
    first.dispatch("on_release")
    assert human.selected_cards == [first] and tuple(first.pos) == (start[0], start[1] + lift(quorvan))
    clock.step(0.1)
    first.dispatch("on_release")  # within 0.15 s of the first: counted once
    assert human.selected_cards == [first]
    clock.step(0.1)
    second.dispatch("on_release")
    first.dispatch("on_release")
    assert human.selected_cards == [second] and tuple(first.pos) == start


def test_presses_change_nothing_while_the_play_is_taken(quorvan, table, human):
    human.hand = [("A", S)]
    quorvan.GameScreen.update_hand_display()
    (button,) = card_buttons(table)
    human.ready_to_play.set()
    button.dispatch("on_release")
    assert human.selected_cards == [] and tuple(button.pos) == (0, 0)


def test_a_redraw_keeps_the_selection_on_the_cards_by_card_and_copy(quorvan, table, human):
    human.hand = [("A", S), ("Q", H), ("Q", H), ("5", D)]
    quorvan.GameScreen.update_hand_display()
    ace, queen, other_queen, five = card_buttons(table)
    for button in (other_queen, ace, queen):
        quorvan.GameScreen.toggle_card_selection(table, button)
    human.hand.insert(1, ("K", S))  # a card in front of the queens moves every button after it
    quorvan.GameScreen.update_hand_display()
    shown = card_buttons(table)
    assert [b.card for b in shown] == human.hand
    assert human.selected_cards == [shown[2], shown[0], shown[3]]
    assert [b.card for b in human.selected_cards] == [("Q", H), ("A", S), ("Q", H)]
    assert [b.pos[1] for b in shown] == [lift(quorvan), 0, lift(quorvan), lift(quorvan), 0]
    # Pressing a carried card lowers it: no card is ever selected twice.
    quorvan.GameScreen.toggle_card_selection(table, shown[2])
    assert [b.card for b in human.selected_cards] == [("A", S), ("Q", H)] and shown[2].pos[1] == 0


def test_a_redraw_of_a_changed_hand_shows_each_card_in_its_place(quorvan, table, human):
    screen = quorvan.GameScreen
    screen.card_width, screen.card_height, screen.overlap_step_width = 100.0, 120.0, 30.0
    human.hand = [("A", S), ("K", S), ("Q", S), ("J", S)]
    screen.update_hand_display()
    earlier = {id(b): (b, b.card) for b in card_buttons(table)}
    for hand, width in (([("A", S), ("RJ", "RJ"), ("J", S)], 200.0), ([("10", H)] * 2 + [("7", D)] * 4, 340.0)):
        human.hand = list(hand)
        screen.card_width = width / 2
        screen.update_hand_display()
        (container,) = table.hand_layout.children
        holders = list(reversed(container.children))
        row = (len(hand) - 1) * 30 + width / 2
        assert tuple(container.size) == (row, 120) and tuple(container.pos) == ((1000 - row) * 0.5, 32)
        assert [tuple(h.pos) for h in holders] == [((1000 - row) * 0.5 + 30 * i, 32) for i in range(len(hand))]
        assert all(tuple(h.size) == (width / 2, 120) for h in holders)
        assert [b.card for b in card_buttons(table)] == hand
        faces = {("A", S): "A1.png", ("RJ", "RJ"): "RJ.png", ("J", S): "J1.png", ("10", H): "102.png",
                 ("7", D): "74.png"}
        assert [b.source.rsplit("/", 1)[-1] for b in card_buttons(table)] == [faces[card] for card in hand]
        earlier.update({id(b): (b, b.card) for b in card_buttons(table)})
        # A button keeps its card for life: the selection read on another thread never changes under it.
        assert all(button.card == card for button, card in earlier.values())


def test_a_redraw_drops_selected_cards_the_hand_no_longer_holds(quorvan, table, human):
    human.hand = [("A", S), ("Q", H), ("Q", H)]
    quorvan.GameScreen.update_hand_display()
    for button in card_buttons(table):
        quorvan.GameScreen.toggle_card_selection(table, button)
    human.hand.remove(("Q", H))
    quorvan.GameScreen.update_hand_display()
    assert [b.card for b in human.selected_cards] == [("A", S), ("Q", H)]
    human.hand = []
    quorvan.GameScreen.update_hand_display()
    assert table.hand_layout.children == [] and human.selected_cards == []


def test_a_hand_changed_by_the_game_thread_during_a_redraw_is_drawn_as_it_was(quorvan, table, human, monkeypatch):
    human.hand = [("A", S), ("K", S), ("Q", S)]
    made = quorvan.ImageButton

    def button_while_a_card_is_dealt(**kwargs):
        if len(human.hand) == 3:
            human.hand.append(("J", S))  # the deal, between two buttons of the redraw
        return made(**kwargs)
    monkeypatch.setattr(quorvan, "ImageButton", button_while_a_card_is_dealt)
    quorvan.GameScreen.update_hand_display()
    assert [b.card for b in card_buttons(table)] == [("A", S), ("K", S), ("Q", S)]
    assert table.message_label.text == ""
    quorvan.GameScreen.update_hand_display()  # the redraw the deal posts next
    assert [b.card for b in card_buttons(table)] == human.hand == [("A", S), ("K", S), ("Q", S), ("J", S)]


def test_a_missing_card_picture_is_reported_and_leaves_the_hand_drawn(quorvan, table, human, caplog):
    human.hand = [("A", S)]
    quorvan.GameScreen.update_hand_display()
    drawn = list(table.hand_layout.children)
    human.hand = [("A", S), ("X", S)]
    quorvan.GameScreen.update_hand_display()  # in a clock callback this must not end the application
    assert table.hand_layout.children == drawn
    assert table.message_label.text == "The table could not be drawn."
    assert any("Asset not found" in r.getMessage() for r in caplog.records if r.levelno == logging.ERROR)


@pytest.mark.parametrize("ready", [(True, True), (False, True), (True, False)])
def test_nothing_is_drawn_without_a_human_or_a_table(quorvan, table, human, ready):
    has_human, has_app = ready
    human.hand = [("A", S)]
    if not has_human:
        quorvan.GameScreen.human_player = None
    if not has_app:
        quorvan.GameScreen.game_app = None
    quorvan.GameScreen.update_hand_display()
    assert (table.hand_layout.children != []) == (has_human and has_app)
