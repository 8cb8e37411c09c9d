"""The person at an online table, as the tests play one: reads the table widget and presses
its buttons (the bottom, the counter-call's Skip, the cards and Play, a call when offered)."""
import collections


class User:
    """The person at the table: reads the table widget and presses its buttons. `clock.now` is
    the time the table is seen at; `shoot()`, when given, takes a picture of the table once, at a
    trick whose earlier plays are all shown."""

    def __init__(self, quorvan, clock, shoot=None):
        self.q, self.clock, self.shoot = quorvan, clock, shoot
        self.rules = quorvan
        self.assigned = set()
        self.plays = []
        self.calls = []
        self.called_in = None
        self.skipped = 0
        self.skipped_in = None
        self.shot = None
        self.round = 0
        self.pressed = 0.0

    @property
    def root(self):
        return self.q.GameScreen.game_app.root

    def card_buttons(self):
        holders = self.root.hand_layout.children[0].children if self.root.hand_layout.children else []
        return list(reversed([holder.children[0] for holder in holders]))

    def select(self, cards):
        """Presses the card buttons of `cards`, one button per copy."""
        wanted = collections.Counter(tuple(card) for card in cards)
        for button in self.card_buttons():
            if wanted[button.card] > 0:
                wanted[button.card] -= 1
                self.root.toggle_card_selection(button)
        return not +wanted

    def act(self):
        screen, human = self.q.GameScreen, self.q.GameScreen.human_player
        if human is None:
            return
        self.skip_counter_call()
        self.bury(screen, human)
        self.play(screen, human)

    def skip_counter_call(self):
        from kivy.core.window import Window
        from kivy.uix.modalview import ModalView
        if self.skipped_in not in Window.children:
            self.skipped_in = None
        for popup in [c for c in Window.children if isinstance(c, ModalView) and c is not self.skipped_in]:
            for widget in popup.walk():
                if getattr(widget, "text", None) == "Skip Anti-call":
                    widget.dispatch("on_release")
                    self.skipped += 1
                    self.skipped_in = popup  # pressed once: it stays on the window while it fades
                    return

    def bury(self, screen, human):
        if len(human.hand) != 33 or screen.host_player != 0 or human.ready_to_assign_bottom.is_set():
            return
        if self.root.assign_button.disabled or human.selected_cards or len(self.card_buttons()) != 33:
            return
        counts = human.calling_card_counts
        called = screen.called_suit
        _, buried = self.q.discard_bottom(list(human.hand), screen.trump_suit or called, "7", screen.is_baguo,
                                          called)
        if self.select(buried):
            self.root.assign_button.dispatch("on_release")
            self.assigned.add(id(counts))

    def play(self, screen, human):
        root = self.root
        if root.play_button.disabled or human.ready_to_play.is_set() or screen.trump_suit is None:
            return
        if len(self.card_buttons()) != len(human.hand) or human.selected_cards:
            return
        if self.clock.now - self.pressed < 0.6:  # Play takes one press within its interval
            return
        trick = list(screen.trick_in_progress)
        bot = self.q.RuleBasedBot(0, screen.trump_suit, "7")
        bot.hand = list(human.hand)
        cards = list(bot.play(trick))
        if trick:
            cards = cards[:len(trick[0][1])]
        if not self.select(cards):
            return
        if self.shoot is not None and self.shot is None and len(trick) >= 2 and \
                self.trick_cards_shown() >= sum(len(c) for _, c in trick):
            self.shot = self.round
            self.shoot()
        root.play_button.dispatch("on_release")
        self.pressed = self.clock.now
        if human.ready_to_play.is_set():
            self.plays.append((trick, cards))
        else:
            for button in list(human.selected_cards):
                root.toggle_card_selection(button)

    def trick_cards_shown(self):
        from kivy.uix.image import Image
        return sum(isinstance(w, Image) for box in self.root.player_trick_box[1:] for w in box.walk(restrict=True))

    def call_when_offered(self):
        """Presses the first calling button offered, once a round: the server's answer takes a
        few frames to arrive, over TLS more than one."""
        if self.called_in == self.round:
            return
        buttons = self.root.calling_buttons
        for index, button in enumerate(buttons[:4]):
            if not button.disabled and not self.q.GameScreen.is_called:
                button.dispatch("on_release")
                self.calls.append(self.q.suit_and_jokers[index])
                self.called_in = self.round
                return
