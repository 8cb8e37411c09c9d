"""Stand-ins and helpers of the round tests."""
import contextlib
import json
import random
import threading
import time
import types


SCREEN_OPERATIONS = [
    "clear_host_label", "clear_trick_display", "update_bottom_display", "update_hand_display",
    "update_trick_display", "update_trump_display", "update_host_label", "update_player_score",
    "update_score_display", "animate_pickup_bottom", "animate_assign_bottom",
]
MODULE_OPERATIONS = [
    "hideshow_assign_button", "open_records_popup", "update_records_popup", "open_warning_popup",
    "open_login_popup",
]


class Widget:
    def __init__(self, name, text="", disabled=False):
        self.name, self.text, self.disabled = name, text, disabled
        self.children = []

    def clear_widgets(self):
        self.children = []

    def add_widget(self, widget):
        self.children.append(widget)

    def remove_widget(self, widget):
        self.children.remove(widget)

    def __repr__(self):
        return f"<{self.name}>"


class Table:
    BUTTONS = ["login_button", "new_button", "help_button", "save_button", "load_button", "history_button",
               "play_button", "auto_play_button", "assign_button"]

    def __init__(self):
        self.calls = []
        self.messages = []
        self.root = types.SimpleNamespace()
        root = self.root
        for name in self.BUTTONS:
            setattr(root, name, Widget(name))
        root.message_label = MessageLabel(self.messages)
        root.calling_buttons = [Widget(f"calling_{i}", disabled=True) for i in range(6)]
        root.player_host_label = [Widget(f"host_label_{i}") for i in range(4)]
        root.bottom_card_box = Widget("bottom_card_box")
        root.level_up_img = Widget("level_up_img")
        root.title_up_img = Widget("title_up_img")

    def names(self):
        return [name for name, _ in self.calls]

    def count(self, name):
        return self.names().count(name)


class MessageLabel(Widget):
    """A message label that remembers every text it showed."""

    def __init__(self, shown):
        object.__setattr__(self, "shown", shown)
        super().__init__("message_label")
        shown.clear()

    def __setattr__(self, name, value):
        if name == "text":
            self.shown.append(value)
        object.__setattr__(self, name, value)


def wait_until(predicate, clock=None, timeout=20.0):
    """Steps the Kivy clock (when given) until predicate() holds."""
    deadline = time.monotonic() + timeout
    while not predicate():
        assert time.monotonic() < deadline, "condition not reached"
        if clock is not None:
            clock.step(0.05)
        time.sleep(0.002)


def run_in_thread(work):
    """Runs work() on a plain thread; returns (thread, outcome) with outcome['result'] or ['error']."""
    outcome = {}

    def target():
        try:
            outcome["result"] = work()
        except BaseException as error:
            outcome["error"] = error

    thread = threading.Thread(target=target, daemon=True)
    thread.start()
    return thread, outcome


def arrange(quorvan, first_cards, bottom=(), leftover_seat=0):
    """A 108-card deck in deal order: each seat's listed cards first, then cards without 7s or jokers.
    The 7s and jokers nobody was given fill the bottom, and the rest of them go to `leftover_seat`."""
    deck = quorvan.create_deck(2)
    hands = {seat: list(cards) for seat, cards in first_cards.items()}
    for card in [c for cards in hands.values() for c in cards] + list(bottom):
        deck.remove(card)
    calling = [c for c in deck if c[0] in ("7", "BJ", "RJ")]
    filler = [c for c in deck if c[0] not in ("7", "BJ", "RJ")]
    bottom = list(bottom)
    while len(bottom) < 8 and calling:
        bottom.append(calling.pop())
    hands.setdefault(leftover_seat, []).extend(calling)
    sevens = {seat: {suit for rank, suit in hands.setdefault(seat, []) if rank == "7"} for seat in range(4)}
    # No more cards of a suit whose 7 the seat holds, so its calling is the listed cards' doing;
    # the seats with the fewest suits left to take choose first.
    for seat in sorted(range(4), key=lambda s: -len(sevens[s])):
        hand = hands[seat]
        filler.sort(key=lambda card: card[1] in sevens[seat])
        while len(hand) < 25:
            hand.append(filler.pop(0))
    bottom += filler
    assert len(bottom) == 8 and all(len(hands[s]) == 25 for s in range(4))
    order = [hands[seat][r] for r in range(25) for seat in range(4)]
    return order + bottom


def play_round(quorvan, seed):
    """One seeded round from its deal, on the calling thread."""
    random.seed(seed)
    quorvan.clear_game_state()
    quorvan.play_game_with_gui()


@contextlib.contextmanager
def records_taken(quorvan, on_record=lambda record: None):
    """Every record the round takes (GameScreen.game_state), copied as JSON the moment it is
    set, on the round's own thread: none is missed however slow the machine."""
    screen = quorvan.GameScreen
    plain = type(screen)
    taken = []

    class Watched(plain):
        def __setattr__(cls, name, value):
            super().__setattr__(name, value)
            if name == "game_state" and value is not None:
                taken.append(json.loads(json.dumps(value)))
                on_record(taken[-1])

    screen.__class__ = Watched
    try:
        yield taken
    finally:
        screen.__class__ = plain


def loader_refusals(quorvan, record, clock, monkeypatch, caplog):
    """The refusals the Load command logs for `record` as the saved game: none when it would load
    it. The load stops before the server is asked."""
    taken = []
    monkeypatch.setattr(quorvan, "start_load_game", taken.append)
    monkeypatch.setattr(quorvan, "IS_LOGGED_IN", True)
    quorvan.save_game_state(json.loads(json.dumps(record)))
    before = len(caplog.messages)
    quorvan.load_game(None)
    clock.step(0.15)
    refusals = [m for m in caplog.messages[before:] if m.startswith("Saved game state refused")]
    assert len(taken) == (0 if refusals else 1)
    return refusals


def press_assign_when_asked(quorvan):
    """The person, as host, buries the last eight cards of the hand through the Assign check."""
    human = quorvan.GameScreen.human_player
    if not human.ready_to_assign_bottom.is_set() and quorvan.GameScreen.host_player == 0 \
            and len(human.hand) == 33 and not human.selected_cards:
        for card in human.hand[-8:]:
            button = Widget("card")
            button.card = card
            human.selected_cards.append(button)
        quorvan.GameScreen.confirm_assign(quorvan.GameScreen.game_app.root)


class SavedGameServer:
    """The server client as a signed-in player's round and its load see it: it knows the saved
    round `saved` (never loaded yet) and takes every update."""

    def __init__(self, saved):
        self.saved_id = saved["game_state_id"]

    def get_game_state(self):
        return {"game_state_id": self.saved_id, "game_state_load_count": 0, "game_state_total_score": 0}

    def update_game_state(self, **fields):
        return {"ok": True}

    def get_data_profile(self):
        return None

    def update_game_progress(self, records_data=None, bonus_exp=False):
        return None
