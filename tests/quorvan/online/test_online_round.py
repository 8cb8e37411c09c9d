"""Two rounds at one online table on loopback, over http and ws and over https and wss: the
application, signed in on the stand-in game server, hosts a table with three invited friends,
scripted players with real socket managers and the `cardrules` bot. The test plays the user's
part through the table's own buttons: it buries the bottom, skips counter-calls in the popup,
selects cards and presses Play; in the second round the user calls the trump during the deal."""
import collections
import logging
import os
import uuid

import pytest

from .conftest import host_a_table_of_friends, run, until

SHOTS = os.path.join(os.path.dirname(__file__), "..", "..", "..", "build", "render", "online")


def shoot(kivy_window, name):
    from kivy.base import EventLoop
    os.makedirs(SHOTS, exist_ok=True)
    EventLoop.idle()
    path = os.path.abspath(os.path.join(SHOTS, f"{name}.png"))
    os.replace(kivy_window.screenshot(path), path)


@pytest.fixture(params=["ws", "wss"])
def app_server(request, site_server):
    return site_server if request.param == "ws" else request.getfixturevalue("site_over_tls")


class User:
    """The person at the table: reads the table widget and presses its buttons."""

    def __init__(self, quorvan, clock):
        self.q, self.clock = quorvan, clock
        self.rules = quorvan
        self.assigned = set()
        self.plays = []
        self.calls = []
        self.called_in = None
        self.skipped = 0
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
        for popup in [c for c in Window.children if isinstance(c, ModalView)]:
            for widget in popup.walk():
                if getattr(widget, "text", None) == "Skip Anti-call":
                    widget.dispatch("on_release")
                    self.skipped += 1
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
        from kivy.core.window import Window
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
        if self.shot is None and len(trick) >= 2 and self.trick_cards_shown() >= sum(len(c) for _, c in trick):
            self.shot = self.round
            shoot(Window, "table_mid_trick")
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


@pytest.fixture
def short_pauses(quorvan):
    """The application's own pauses in a round (the deal's, a call's, the results') at a fifth of
    their length; the server plays on in real time meanwhile either way."""
    quorvan._round_control.set_pace(0.2)
    yield
    quorvan._round_control.set_pace(1.0)


def progress_updates(server, token):
    return [r for r in server.requests_to("/profile/progress/")
            if r.method == "PATCH" and r.headers.get("authorization") == f"Bearer {token}"]


def test_two_rounds_at_one_table_on_loopback(quorvan, application, friends, app_server, clock, kivy_window, caplog,
                                            short_pauses):
    settings = app_server.round_settings
    settings.seed, settings.turn_timeout, settings.deal_pause, settings.call_window = 3, 20.0, 0.0, 0.0
    email = f"{uuid.uuid4().hex[:8]}@example.com"
    me = app_server.add_account(email, "secret77", nickname="Mei")
    quorvan.on_login_success(quorvan.api_client.login(email, "secret77").json())
    until(clock, lambda: me.user_id in app_server.presence)
    invited = friends()

    # The table with the three friends.
    table_id = host_a_table_of_friends(quorvan, clock, invited)
    assert quorvan.GameScreen.game_app is application.multi_player_screen and quorvan.is_table_host
    root = quorvan.GameScreen.game_app.root
    until(clock, lambda: {label.text for label in root.player_name_label[1:]} == {"Friend1", "Friend2", "Friend3"})
    assert root.start_button.disabled is False and root.mute_button.disabled is False
    token = quorvan.token_manager.access_token
    user = User(quorvan, clock)

    def play_round(number, act):
        before = len(progress_updates(app_server, token))
        user.round = number
        last = app_server.rounds.get(table_id)
        root.start_button.dispatch("on_release")
        until(clock, lambda: app_server.rounds.get(table_id) is not last, seconds=10)
        round_ = app_server.rounds[table_id]
        until(clock, lambda: not round_.thread.is_alive(), seconds=180, act=act)
        # The results reach the table in real time after the app_server's round has ended.
        until(clock, lambda: len(progress_updates(app_server, token)) > before, seconds=30)
        run(clock, 3.0)  # the results' pause and posts; a second update would come in here
        return len(progress_updates(app_server, token)) - before

    watcher = invited[0][1]

    def tricks_so_far():
        return watcher.events().count("trick.started")

    def own_plays_so_far():
        seat = quorvan.my_seat_no
        with watcher.lock:
            return [[tuple(c) for c in d["played_cards"]] for _, d in watcher.public
                    if d.get("event") == "card.played" and d["player"] == seat]

    # Round one: dealt at once and the trump assigned; the user plays every turn.
    sent = play_round(1, user.act)
    assert sent == 1
    first_plays = len(user.plays)
    assert first_plays == tricks_so_far() and user.shot == 1
    assert own_plays_so_far() == [cards for _, cards in user.plays]  # the server played none for the user
    assert quorvan.GameScreen.human_player.hand == []
    assert quorvan.player_records["total_winning_rounds"] + quorvan.player_records["total_losing_rounds"] == 1

    # Round two: dealt slowly, and the user calls the first suit it may call.
    settings.deal_pause = 0.03

    def act_and_call():
        user.call_when_offered()
        user.act()
    sent = play_round(2, act_and_call)
    assert sent == 1
    assert len(user.calls) == 1 and quorvan.GameScreen.host_player == 0
    called = [data for _, player in invited for kind, data in player.public if data.get("event") == "card.called"]
    assert [(c["host_player"], c["called_suit"]) for c in called[-3:]] == [(quorvan.my_seat_no, user.calls[0])] * 3
    assert len(user.plays) == tricks_so_far()
    assert own_plays_so_far() == [cards for _, cards in user.plays]
    assert quorvan.player_records["total_winning_rounds"] + quorvan.player_records["total_losing_rounds"] == 2
    assert dict(quorvan.player_records) == me.progress  # the same records on both sides
    # No handler, turn or posted update failed (the bots may log their own fallbacks), and no
    # socket was lost on the way: what a server sends in the gap is gone.
    assert not [r.getMessage() for r in caplog.records if r.levelno >= logging.ERROR and "failed" in r.getMessage()]
    assert not [r.getMessage() for r in caplog.records if "reconnecting" in r.getMessage()]
