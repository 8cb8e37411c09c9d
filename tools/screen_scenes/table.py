"""The game table in play: the hand with raised cards, whole hands of 33 and 25 cards, the bottom,
the trick boxes and labels, the refusals of Assign and Play, and a trick carried through a window
resize."""
import functools
import random
import threading
import types

from screen_scenes import Scene, resize_away_and_back, run_frames

H, S, C, D = "♥", "♠", "♣", "♦"


def _seat(quorvan, hand):
    """The local seat as the table reads it."""
    return types.SimpleNamespace(
        player_id=0, hand=hand, selected_cards=[], has_anti_called=False, skip_anti_call=False,
        is_flush_failed=False, flush_failed_cards=[], anti_suits=[], ready_to_play=threading.Event(),
        ready_to_assign_bottom=threading.Event(), ready_to_show_trick_history=threading.Event())


def _deal(quorvan, trump_suit, count):
    deck = quorvan.create_deck(2)
    random.Random(7).shuffle(deck)
    key = functools.partial(quorvan.card_sort_key, trump_suit=trump_suit, trump_rank="7")
    return sorted(deck[:count], key=key), deck[100:108]


def _fresh_table(quorvan, trump_suit, host):
    screen = quorvan.GameScreen
    screen.clear_host_label()
    screen.clear_trick_display()
    screen.trump_suit, screen.trump_rank, screen.host_player = trump_suit, "7", host
    quorvan.called_suit = trump_suit
    for seat, name in enumerate(("Mei", "Bot 1", "Bot 2", "Bot 3")):
        screen.update_player_local_display(seat, name, None, seat + 1)
    return screen


def mid_round(quorvan):
    """A trick half played: the human raised a pair to follow the lead of seat 3. The hand and
    the trick boxes are drawn over the ones of the trick before, as in play."""
    screen = _fresh_table(quorvan, H, 2)
    hand, bottom = _deal(quorvan, H, 23)
    screen.human_player = _seat(quorvan, hand)
    screen.bottom_cards = bottom
    screen.update_hand_display()
    earlier = [(0, hand[3:5]), (1, [("2", C)] * 2), (2, [("A", D)] * 2), (3, [("K", D), ("K", D)])]
    for seat, _ in earlier:
        screen.update_trick_display(earlier, seat)
    del hand[3:5]
    screen.update_hand_display()
    from kivy.clock import Clock
    Clock.schedule_once(lambda _dt: screen.clear_trick_display(), 0)  # after the draws posted above
    buttons = [holder.children[0] for holder in reversed(screen.game_app.root.hand_layout.children[0].children)]
    for button in buttons[5:7]:
        screen.toggle_card_selection(screen.game_app.root, button)
    screen.is_showing_bottom = 1
    screen.update_bottom_display(1)
    trick = [(2, [("Q", S), ("Q", S)]), (3, [("5", S), ("9", S)])]
    for seat, _ in trick:
        screen.update_trick_display(trick, seat)
    screen.update_host_label()
    screen.update_player_score([15, 20, 0, 5])
    screen.total_attack_score = 35
    screen.update_score_display()
    screen.update_trump_display(True, True)
    screen.game_app.root.message_label.text = quorvan.play_message_0


def counter_call(quorvan):
    """After the round: the bottom face up, a joker counter-call and a called card face down."""
    screen = _fresh_table(quorvan, "BJ", 0)
    hand, bottom = _deal(quorvan, "BJ", 6)
    screen.human_player = _seat(quorvan, hand)
    screen.bottom_cards = bottom
    screen.update_hand_display()
    screen.update_bottom_display(2)
    screen.update_trick_display([], 1, ("BJ", "BJ"), 2)
    screen.update_trick_display([], 0, ("7", D), 0)
    screen.update_trick_display([(3, [("K", C)])], 3)
    screen.update_trick_display([(2, [("10", D), ("10", D), ("J", D), ("J", D)])], 2)
    screen.update_host_label()
    screen.update_trump_display(True, True)
    screen.update_score_display(85)
    screen.game_app.root.message_label.text = quorvan.wait_anti_call_message


def bottom_refused(quorvan):
    """The host's 33 cards in the bottom exchange: five raised and Assign pressed, refused."""
    screen = _fresh_table(quorvan, S, 0)
    hand, _ = _deal(quorvan, S, 33)
    screen.human_player = _seat(quorvan, hand)
    screen.update_hand_display()
    quorvan.hideshow_assign_button(False)
    root = screen.game_app.root
    buttons = [holder.children[0] for holder in reversed(root.hand_layout.children[0].children)]
    for button in buttons[-5:]:
        screen.toggle_card_selection(root, button)
    screen.update_host_label()
    screen.update_trump_display(True, True)
    screen.confirm_assign(root.assign_button)


def _whole_hand(quorvan, trump_suit, host, count):
    """A hand of `count` cards and nothing raised, drawn again once the seats are laid out, as the
    round redraws it: the row then keeps clear of the person's seat and its strips are the
    narrowest the table shows. The host of 33 cards is burying the bottom: Assign stands."""
    screen = _fresh_table(quorvan, trump_suit, host)
    hand, _ = _deal(quorvan, trump_suit, count)
    screen.human_player = _seat(quorvan, hand)
    screen.update_hand_display()
    quorvan.hideshow_assign_button(count != 33)
    screen.update_host_label()
    screen.update_trump_display(True, True)
    from kivy.clock import Clock
    Clock.schedule_once(lambda _dt: screen.update_hand_display(), 0.1)


def host_hand(quorvan):
    """The host's 33 cards with the bottom, spades trump."""
    _whole_hand(quorvan, S, 0, 33)


def dealt_hand(quorvan):
    """A 25-card hand as the deal leaves it, hearts trump."""
    _whole_hand(quorvan, H, 2, 25)


def follow_refused(quorvan, before_play=lambda quorvan: None):
    """Seat 3 led a single club; the person offered a diamond while holding clubs."""
    screen = _fresh_table(quorvan, H, 1)
    hand, _ = _deal(quorvan, H, 20)
    screen.human_player = _seat(quorvan, hand)
    screen.update_hand_display()
    trick = [(3, [("A", C)])]
    screen.trick_in_progress = trick
    screen.update_trick_display(trick, 3)
    root = screen.game_app.root
    buttons = [holder.children[0] for holder in reversed(root.hand_layout.children[0].children)]
    screen.toggle_card_selection(root, next(b for b in buttons if b.card[1] == D and b.card[0] != "7"))
    screen.update_host_label()
    screen.update_trump_display(True, True)
    root.play_button.disabled = False
    before_play(quorvan)
    screen.confirm_play(root, root.play_button)


def refused_under_a_notice(quorvan):
    """The refusal of the person's play comes while a notice (Load refused, signed out) holds the
    message line: it is shown under the notice."""
    def load_refused(quorvan):
        quorvan.IS_LOGGED_IN = False
        quorvan.load_game(None)
    follow_refused(quorvan, before_play=load_refused)


def damaged_save(quorvan):
    """Load pressed, signed in, with a saved-game file cut short."""
    from QuorvCode import savedata
    with open(savedata.game_state_path(), "w", encoding="ascii") as file:
        file.write('{"game_state_id": "Quorv-Mei-1", "host_pl')
    quorvan.IS_LOGGED_IN = True
    quorvan.load_game(None)


def no_damaged_save(quorvan):
    import os

    from QuorvCode import savedata
    quorvan.IS_LOGGED_IN = False
    os.remove(savedata.game_state_path())


def no_trick_in_progress(quorvan):
    quorvan.GameScreen.trick_in_progress = []


def trick_after_resize(quorvan):
    """The trick of the mid-round scene, drawn and then carried through a resize of the window."""
    run_frames(0.2)  # the fresh screen laid out
    mid_round(quorvan)
    run_frames(0.2)
    resize_away_and_back()


def _on_table(show):
    """Draws once the freshly built screen is laid out: the trick boxes follow its bars."""
    def later(quorvan):
        if quorvan.GameScreen.game_app is None:  # no table screen to draw on
            return
        from kivy.clock import Clock
        Clock.schedule_once(lambda dt: show(quorvan), 0.1)
    return later


SCENES = [Scene("table_mid_round", _on_table(mid_round)), Scene("table_counter_call", _on_table(counter_call)),
          Scene("table_bottom_refused", _on_table(bottom_refused)), Scene("table_host_hand", _on_table(host_hand)),
          Scene("table_dealt_hand", _on_table(dealt_hand)),
          Scene("table_follow_refused", _on_table(follow_refused), after=no_trick_in_progress),
          Scene("table_refused_under_a_notice", _on_table(refused_under_a_notice), after=no_trick_in_progress),
          Scene("table_trick_after_resize", trick_after_resize),
          Scene("table_damaged_save", _on_table(damaged_save), after=no_damaged_save)]
