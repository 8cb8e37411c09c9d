"""The online table in play, drawn by the socket handlers from the messages of a round: the
seats, the revealed called card, a trick half played and the user's turn with a pair raised;
the same table once its socket was cut during that turn: the turn closed, Play disabled and
the pair back in the hand; the notice of a table whose socket ended for good; and the table
that says it is loading while the server answers a join."""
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
    """A round event of the table socket, in the table's first round."""
    return {"type": "notify", "data": {"event": name, "round": 1, **data}}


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


def _seated_at_a_deal(quorvan):
    """The user seated as a guest at the table of SEATS, whose first round is being dealt."""
    screen = quorvan.GameScreen
    quorvan.table_ws = types.SimpleNamespace(table_id="t1")
    quorvan.my_seat_no, quorvan.is_table_host = MY_SEAT, False
    screen.trump_rank, screen.trump_suit = "7", None
    screen.human_player = quorvan.HumanPlayer(0, None, "7")
    seats = {str(seat): {"user_id": 10 + seat, "nickname": name, "avatar": avatar, "title_level": level}
             for seat, (name, avatar, level) in enumerate(SEATS)}
    quorvan.on_table_ws_event(_table("table_state", seats=seats))
    quorvan.on_table_ws_event(_event("deal.started"))


def _turn_in_a_trick(quorvan):
    """The seats, the revealed called card, half a trick and the user's turn."""
    screen = quorvan.GameScreen
    quorvan.hideshow_assign_button(True)
    screen.game_app.root.start_button.disabled = True  # a guest's table
    _seated_at_a_deal(quorvan)  # the turn's round was dealt at this table
    table = quorvan.on_table_ws_event
    table(_event("called_card.reveal", called_suit=H, trump_suit=H, host_player=3))
    from kivy.clock import Clock

    def after_the_deal(dt):  # after what the deal's start drew: its end was long ago
        screen.update_host_label()
        screen.game_app.root.leave_button.disabled = False
    Clock.schedule_once(after_the_deal, 0)
    table(_event("trick.started"))
    lead, follow = [["K", S], ["K", S]], [["5", S], ["9", S]]
    table(_event("card.played", player=3, trick_leader=3, played_cards=lead, trick_no=1))
    table(_event("card.played", player=0, trick_leader=3, played_cards=follow, trick_no=1))
    table(_event("score.update", scores=[10, 0, 5, 25]))
    table(_event("score.total", total_attack_score=15))
    hands = _hands(quorvan)
    hands[MY_SEAT] += [["Q", S], ["Q", S]]
    quorvan.on_ws_event(types.SimpleNamespace(type="notify", data={
        "event": "card.play", "saved_hands": hands, "trick": [[3, lead], [0, follow]], "table_id": "t1", "round": 1,
        "trick_no": 1}))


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
    quorvan.table_seats = quorvan.table_seats_default  # the seats of the scene before are not news
    _turn_in_a_trick(quorvan)

    def cut(dt):
        _raise_a_pair(quorvan)
        quorvan.on_table_ws_status("reconnecting")
    from kivy.clock import Clock
    Clock.schedule_once(cut, 0.15)  # once the turn has opened


def no_table_socket(quorvan):
    quorvan.table_ws = None


def table_gone(quorvan):
    """The table's socket ends for good (the server lost the table): the notice, over the
    single-player table the user is taken back to."""
    quorvan.table_ws = types.SimpleNamespace(table_id="t1")
    quorvan.GameScreen.human_player = quorvan.HumanPlayer(0, None, "7")
    real_leave = quorvan.on_leave_table

    def back_to_the_single_player_table(instance):
        # The driver's window has no screen manager to slide to the single-player table.
        table = quorvan.GameScreen.game_app
        background = table.parent
        background.remove_widget(table)
        single = quorvan.SinglePlayerScreen(name="single_player")
        background.add_widget(single)
        quorvan.GameScreen.game_app = single
        quorvan.table_ws, quorvan.GameScreen.human_player = None, None
    quorvan.on_leave_table = back_to_the_single_player_table
    try:
        quorvan.on_table_ws_status("closed")
    finally:
        quorvan.on_leave_table = real_leave


class _SlowServer:
    """A server client whose join answers only when the scene is over, and then fails."""

    def __init__(self):
        import threading
        self.over = threading.Event()

    def join_game_table(self, table_id):
        self.over.wait()
        raise RuntimeError("the scene is over")


def loading_table(quorvan):
    """An invitation joined while the server takes its time: the table says it is loading."""
    quorvan._scene_client = quorvan.api_client
    quorvan.api_client = _SlowServer()
    quorvan.on_enter_table("t2")


def server_back(quorvan):
    quorvan.api_client.over.set()
    quorvan.api_client = quorvan._scene_client
    del quorvan._scene_client


def own_call(quorvan):
    """The seats, and the user's call at the deal: the line names the suit and the user as host."""
    _seated_at_a_deal(quorvan)
    quorvan.on_table_ws_event(_event("card.called", called_suit=H, host_player=MY_SEAT, nickname="Mei"))


SCENES = [Scene("online_mid_trick", _after_layout(mid_trick), multi_player_table, no_table_socket),
          Scene("online_turn_closed_by_a_cut_socket", _after_layout(cut_during_the_turn), multi_player_table,
                no_table_socket),
          Scene("online_table_gone", table_gone, multi_player_table),
          Scene("online_loading_table", loading_table, after=server_back),
          Scene("online_own_call", _after_layout(own_call), multi_player_table, no_table_socket)]
