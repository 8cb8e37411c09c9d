"""The online table in play, drawn by the socket handlers from the messages of a round: the
seats, the revealed called card, a trick half played and the user's turn with a pair raised;
and the same table once its socket was cut during that turn: the turn closed, Play disabled and
the pair back in the hand."""
import random
import types

from screen_scenes import Scene
from screen_scenes.screens import multi_player_table

H, S, C, D = "♥", "♠", "♣", "♦"
MY_SEAT = 1
SEATS = [("Lin", "avatar_22.zip", 3), ("Mei", "avatar_47.zip", 2), ("Bo", "avatar_48.zip", 5),
         ("Ada", "avatar_26.zip", 1)]


def _table(kind, **data):
    return {"type": kind, "data": data}


def _event(name, **data):
    return {"type": "notify", "data": {"event": name, **data}}


def _hands(quorvan):
    deck = [list(card) for card in quorvan.create_deck(2)]
    random.Random(11).shuffle(deck)
    return [deck[seat * 25:seat * 25 + 21] for seat in range(4)]


def _raise_a_pair(quorvan):
    screen = quorvan.GameScreen
    root = screen.game_app.root
    holders = root.hand_layout.children[0].children if root.hand_layout.children else []
    buttons = [holder.children[0] for holder in reversed(holders)]
    for first, second in zip(buttons, buttons[1:]):
        if first.card == second.card and quorvan.get_card_suit(first.card, H, "7") == S:
            root.toggle_card_selection(first)
            root.toggle_card_selection(second)
            return


def _turn_in_a_trick(quorvan):
    """The seats, the revealed called card, half a trick and the user's turn."""
    screen = quorvan.GameScreen
    quorvan.my_seat_no, quorvan.is_table_host = MY_SEAT, False
    screen.trump_rank, screen.trump_suit = "7", None
    screen.human_player = quorvan.HumanPlayer(0, None, "7")
    seats = {str(seat): {"user_id": 10 + seat, "nickname": name, "avatar": avatar, "title_level": level}
             for seat, (name, avatar, level) in enumerate(SEATS)}
    quorvan.hideshow_assign_button(True)
    screen.game_app.root.start_button.disabled = True  # a guest's table
    table = quorvan.on_table_ws_event
    table(_table("table_state", seats=seats))
    table(_event("called_card.reveal", called_suit=H, trump_suit=H, host_player=3))
    screen.update_host_label()
    table(_event("trick.started"))
    lead, follow = [["K", S], ["K", S]], [["5", S], ["9", S]]
    table(_event("card.played", player=3, trick_leader=3, played_cards=lead))
    table(_event("card.played", player=0, trick_leader=3, played_cards=follow))
    table(_event("score.update", scores=[10, 0, 5, 25]))
    table(_event("score.total", total_attack_score=15))
    hands = _hands(quorvan)
    hands[MY_SEAT] += [["Q", S], ["Q", S]]
    quorvan.on_ws_event(types.SimpleNamespace(type="notify", data={
        "event": "card.play", "saved_hands": hands, "trick": [[3, lead], [0, follow]]}))


def mid_trick(quorvan):
    _turn_in_a_trick(quorvan)
    from kivy.clock import Clock
    Clock.schedule_once(lambda dt: _raise_a_pair(quorvan), 0.35)


def _after_layout(show):
    """Draws once the freshly built screen is laid out: the trick boxes follow its bars."""
    def later(quorvan):
        from kivy.clock import Clock
        Clock.schedule_once(lambda dt: show(quorvan), 0.1)
    return later


def cut_during_the_turn(quorvan):
    """The table socket is cut while the pair is raised: its status closes the turn."""
    quorvan.table_ws = types.SimpleNamespace(table_id="t1")
    quorvan.table_seats = quorvan.table_seats_default  # the seats of the scene before are not news
    _turn_in_a_trick(quorvan)

    def cut(dt):
        _raise_a_pair(quorvan)
        quorvan.on_table_ws_status("reconnecting")
    from kivy.clock import Clock
    Clock.schedule_once(cut, 0.15)  # once the turn has opened


def no_table_socket(quorvan):
    quorvan.table_ws = None


SCENES = [Scene("online_mid_trick", _after_layout(mid_trick), multi_player_table),
          Scene("online_turn_closed_by_a_cut_socket", _after_layout(cut_during_the_turn), multi_player_table,
                no_table_socket)]
