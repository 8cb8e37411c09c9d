"""A table's rounds, run by the stand-in on a seeded deck with `cardrules` judging.

The host's "start_game" starts a round on a thread of its own; empty seats are played by
the server's bots, and so is a player whose turn time runs out. Public steps go to every
table socket, private ones to the player's presence socket, in the shapes the client reads.
Settings live in `server.round_settings`: `turn_timeout` (seconds per decision), `seed`
(the first round's deck; each later round adds one), `deal_pause` (seconds per dealt card).
`server.turns` records every turn a player's seat had, as (table id, round number, seat, kind,
answered): `answered` is false where the server played or buried for the player.

The events carry exactly the fields the game server's own carry: nothing says which round,
table or trick an event belongs to; the client tells that from the order of the table socket.
"""
import queue
import random
import threading
import traceback
from types import SimpleNamespace

SUITS = ["♠", "♥", "♣", "♦"]
CALLING = SUITS + ["BJ", "RJ"]
TRUMP_RANK = "7"


class RoundStopped(Exception):
    pass


def as_card(card):
    return tuple(card)


def as_lists(cards):
    return [list(card) for card in cards]


def calling_counts(hand):
    counts = {name: 0 for name in CALLING}
    for rank, suit in hand:
        if rank == TRUMP_RANK and suit in SUITS:
            counts[suit] += 1
        elif rank in ("BJ", "RJ"):
            counts[rank] += 1
    return counts


def take_out(hand, cards):
    """Removes one copy per card; False (hand unchanged) when the hand lacks one."""
    rest = list(hand)
    for card in cards:
        if card not in rest:
            return False
        rest.remove(card)
    hand[:] = rest
    return True


class TableRound:
    def __init__(self, server, table, number):
        from QuorvCode import cardrules
        self.rules = cardrules
        self.server = server
        self.table = table
        self.number = number
        self.settings = server.round_settings
        self.rng = random.Random(self.settings.seed + number)
        self.inbox = queue.Queue()
        self.stopped = threading.Event()
        self.users = {seat: user_id for user_id, seat in table.seats.items()}  # human seats only
        self.names = {seat: (server.world.accounts[self.users[seat]].nickname if seat in self.users else f"Bot_{seat}")
                      for seat in range(4)}
        self.hands = [[] for _ in range(4)]
        self.thread = threading.Thread(target=self._run, name=f"round-{table.table_id}", daemon=True)

    # -- messages --------------------------------------------------------------------
    def announce(self, event, **data):
        self.server.announce(self.table.table_id, event, **data)

    def tell(self, seat, event, **data):
        if seat in self.users:
            self.server.notify(self.users[seat], event, **data)

    def receive(self, user_id, message):
        if message.get("type") == "stop_game":
            self.stopped.set()
        self.inbox.put((user_id, message))

    def wait_for(self, kinds, seats, timeout):
        """The next (seat, type, data) of one of `kinds` from one of the human `seats`, or None
        when the time runs out. Other messages are dropped."""
        seats = {seat for seat in seats if seat in self.users}
        if not seats:
            return None
        deadline = timeout
        while True:
            if self.stopped.is_set():
                raise RoundStopped
            try:
                user_id, message = self.inbox.get(timeout=min(deadline, 0.05))
            except queue.Empty:
                deadline -= 0.05
                if deadline <= 0:
                    return None
                continue
            if message.get("type") == "stop_game":
                raise RoundStopped
            seat = self.table.seats.get(user_id)
            if seat in seats and message.get("type") in kinds:
                return seat, message["type"], message.get("data") or {}

    # -- the round -------------------------------------------------------------------
    def start(self):
        self.thread.start()

    def _run(self):
        try:
            self._play()
        except RoundStopped:
            pass
        except Exception:
            traceback.print_exc()
            self.announce("game.crashed")
        finally:
            with self.server.world.lock:
                self.table.playing = False
                ready = [r for r in self.server.world.join_requests.values()
                         if r.table_id == self.table.table_id and r.waiting]
                for join_request in ready:
                    join_request.waiting = False
            for join_request in ready:
                self.server.notify(join_request.user_id, "table.join_request_ready", table_id=self.table.table_id)

    def _play(self):
        rules = self.rules
        self.announce("table.started")
        deck = [as_card(card) for card in rules.create_deck(2)]
        self.rng.shuffle(deck)
        bottom, deck = deck[-8:], deck[:-8]
        self.announce("deal.started")
        host, called = None, None
        for index, card in enumerate(deck):
            seat = index % 4
            self.hands[seat].append(card)
            self.tell(seat, "card.dealt", hand=as_lists(self.hands[seat]), calling_card_counts=calling_counts(self.hands[seat]))
            answer = self.wait_for({"call_card"}, range(4), self.settings.deal_pause) if host is None else None
            if answer is not None:
                host, called = self._try_call(*answer) or (None, None)
        if host is None:
            answer = self.wait_for({"call_card"}, range(4), self.settings.call_window)
            if answer is not None:
                host, called = self._try_call(*answer) or (None, None)
        if host is None:
            holders = [seat for seat in range(4) if any(calling_counts(self.hands[seat])[s] for s in SUITS)]
            if not holders:
                self.announce("round.ended", reason="no_call")
                return
            host = holders[0]
            called = next(s for s in SUITS if calling_counts(self.hands[host])[s])
            self.announce("card.assigned", called_suit=called, host_player=host, nickname=self.names[host])
        self.announce("deal.finished", host_player=host)
        for seat in range(4):
            self.tell(seat, "deal.finished", hand=as_lists(self.hands[seat]))

        called_card = (TRUMP_RANK, called)
        self.hands[host] += bottom
        is_baguo = self.hands[host].count(called_card) == 2
        bottom = self._bury(host, called, is_baguo, "card.bottom", None)
        self.announce("card.bottom", host_player=host)
        trump, bottom = self._counter_calls(host, called, bottom)

        self.announce("called_card.reveal", called_suit=called, trump_suit=trump, host_player=host)
        partner = None if is_baguo else next(s for s in range(4) if s != host and called_card in self.hands[s])
        defenders = {host} if partner is None else {host, partner}
        self._tricks(host, partner, defenders, trump, called_card, bottom, is_baguo)

    def _try_call(self, seat, kind, data):
        suit = data.get("suit")
        if suit in SUITS and calling_counts(self.hands[seat])[suit] >= 1:
            self.announce("card.called", called_suit=suit, host_player=seat, nickname=self.names[seat])
            return seat, suit
        return None

    def _bury(self, seat, called, is_baguo, event, anti_called_trump, anti_suits=()):
        """Lets `seat` put 8 cards back; the server buries for it when its time runs out."""
        counts = calling_counts(self.hands[seat])
        if event == "card.bottom":
            self.tell(seat, event, hand=as_lists(self.hands[seat]), is_baguo=is_baguo, calling_card_counts=counts)
        else:
            self.tell(seat, event, hand=as_lists(self.hands[seat]), calling_card_counts=counts,
                      anti_called_trump=anti_called_trump, anti_suits=list(anti_suits))
        answer = self.wait_for({"put_down_bottom"}, [seat], self.settings.turn_timeout)
        self._note_turn(seat, "put_down_bottom", answer)
        if answer is not None:
            cards = [as_card(card) for card in answer[2].get("bottom_cards") or []]
            if len(cards) == 8 and take_out(self.hands[seat], cards):
                return cards
        kept, buried = self.rules.discard_bottom(list(self.hands[seat]), anti_called_trump or called, TRUMP_RANK,
                                                 is_baguo, called)
        buried = [as_card(card) for card in buried]
        take_out(self.hands[seat], buried)
        self.tell(seat, "bottom.timeout", hand=as_lists(self.hands[seat]))
        return buried

    def _counter_calls(self, host, called, bottom):
        """The trump and the bottom after the counter-calls: whoever counter-calls takes the
        bottom and buries 8 cards again."""
        self.announce("anti_call.waiting")
        offers = {}
        for seat in range(4):
            if seat != host and seat in self.users:
                able, suits = self.rules.check_anti_call(CALLING, self.hands[seat], called, True)
                if able and suits:
                    offers[seat] = list(suits)
                    self.tell(seat, "anti_call.calling", anti_suits=offers[seat])
        while offers:
            answer = self.wait_for({"anti_call"}, offers, self.settings.turn_timeout)
            if answer is None:
                break
            seat, _, data = answer
            suit = data.get("suit")
            suits = offers.pop(seat)
            if suit in suits:
                self.announce("anti_call.called", player=seat, anti_called_trump=suit, nickname=self.names[seat])
                self.hands[seat] += bottom
                return suit, self._bury(seat, called, False, "anti_call.called", suit, suits)
        self.announce("anti_call.none")
        return called, bottom

    def _tricks(self, host, partner, defenders, trump, called_card, bottom, is_baguo):
        rules = self.rules
        bots = []
        for seat in range(4):
            bot = rules.RuleBasedBot(seat, trump, TRUMP_RANK)
            bot.hand = self.hands[seat]
            bot.in_attack_team = seat not in defenders
            bot.partner_id = sorted((defenders if seat in defenders else set(range(4)) - defenders) - {seat})
            bots.append(bot)
        scores, attack, leader, revealed = [0, 0, 0, 0], 0, host, False
        if is_baguo:
            self.announce("partner.revealed", player=host, is_1v3=True, host_player=host)
            revealed = True
        last = []
        while self.hands[leader]:
            self.announce("trick.started")
            trick = []
            for offset in range(4):
                seat = (leader + offset) % 4
                cards = self._turn(seat, trick, bots[seat], trump)
                if cards is None:
                    self.announce("round.ended", reason="invalid_play")
                    return
                self.announce("card.played", player=seat, trick_leader=leader, played_cards=as_lists(cards))
                if not revealed and seat == partner and called_card in cards:
                    self.announce("partner.revealed", player=seat, is_1v3=False, host_player=host)
                    revealed = True
                trick.append((seat, cards))
            winner = rules.get_winner(trick, trump, TRUMP_RANK)
            points = rules.calculate_score(trick)
            scores[winner] += points
            if winner not in defenders:
                attack += points
            for bot in bots:
                bot.total_attack_score = attack
            self.announce("score.update", scores=scores)
            self.announce("score.total", total_attack_score=attack)
            leader, last = winner, trick
        if leader not in defenders:
            attack = rules.calculate_total_score(attack, rules.calculate_score([(host, bottom)]), len(last[0][1]))
        self.announce("show.bottom", bottom_cards=as_lists(bottom))
        host_wins = attack < 80
        self.announce("round.winner", host_wins=host_wins)
        for seat in self.users:
            self.tell(seat, "round.result", is_winner=(seat in defenders) == host_wins, is_1v3=partner is None,
                      total_attack_score=attack, num_user=len(self.users))
        self.announce("round.ended", reason="finished")

    def _turn(self, seat, trick, bot, trump):
        """The cards `seat` plays; none for a play the rules refuse."""
        if seat in self.users:
            self.tell(seat, "card.play", saved_hands=[as_lists(hand) for hand in self.hands],
                      trick=[[player, as_lists(cards)] for player, cards in trick])
            answer = self.wait_for({"play_cards"}, [seat], self.settings.turn_timeout)
            self._note_turn(seat, "play_cards", answer)
            if answer is not None:
                cards = [as_card(card) for card in answer[2].get("cards") or []]
                if not self._allowed(seat, trick, cards, trump):
                    return None
                take_out(self.hands[seat], cards)
                return cards
        cards = [as_card(card) for card in bot.play(list(trick))]
        if trick:
            cards = cards[:len(trick[0][1])]
        take_out(self.hands[seat], cards)
        return cards

    def _note_turn(self, seat, kind, answer):
        if seat in self.users:
            self.server.turns.append((self.table.table_id, self.number, seat, kind, answer is not None))

    def _allowed(self, seat, trick, cards, trump):
        rules, hand = self.rules, self.hands[seat]
        if not cards or any(hand.count(card) < cards.count(card) for card in cards):
            return False
        if not trick:
            return rules.is_valid_lead(cards, trump, TRUMP_RANK)
        lead = trick[0][1]
        if len(cards) != len(lead):
            return False
        group = rules.get_card_suit(lead[0], trump, TRUMP_RANK)
        held = sum(1 for card in hand if rules.get_card_suit(card, trump, TRUMP_RANK) == group)
        played = sum(1 for card in cards if rules.get_card_suit(card, trump, TRUMP_RANK) == group)
        return played >= min(len(lead), held)


def install(server):
    world = server.world
    server.round_settings = SimpleNamespace(turn_timeout=60.0, seed=0, deal_pause=0.0, call_window=0.0)
    server.rounds = {}  # table id -> the TableRound running or last run
    server.turns = []
    counts = {}

    def table_action(table_id, user_id, message):
        kind = message.get("type")
        with world.lock:
            table = world.tables.get(table_id)
            running = server.rounds.get(table_id)
            if table is None:
                return
            if kind == "start_game":
                if table.host_id != user_id or table.playing:
                    peer = server.table_peer(table_id, user_id)
                    if peer is not None:
                        peer.notify("table.not_ready")
                    return
                table.playing = True
                counts[table_id] = counts.get(table_id, -1) + 1
                running = TableRound(server, table, counts[table_id])
                running.start()  # first: a round in server.rounds is running or has run
                server.rounds[table_id] = running
                return
        if running is not None and running.thread.is_alive():
            running.receive(user_id, message)

    server.table_action = table_action
