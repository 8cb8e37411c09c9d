"""Scripted players at the stand-in's tables: a presence and a table socket through the real
managers, and the `cardrules` bot for every bottom, counter-call and play.

ScriptedPlayer(server, account, table_id=None, seat=None): a player seated at `table_id`
(its table socket made then), or, with `join_on_invite`, one that joins the first table it
is invited to. `passive` players never answer a turn, `cheat` makes the next play one the
player does not hold, `counter` counter-calls whenever offered. invited_friends(server) makes
the three friends a hosted table is filled with.
"""
import threading
import uuid

from support.signed_in import FakeTokenStore


class ScriptedPlayer:
    def __init__(self, server, account, table_id=None, seat=None, passive=False, join_on_invite=False):
        from QuorvCode import cardrules
        from QuorvCode.services import netclient, sockethub
        self.rules, self.sockethub = cardrules, sockethub
        self.seat, self.passive, self.join_on_invite = seat, passive, join_on_invite
        self.cheat = False
        self.counter = False
        self.public, self.private, self.statuses = [], [], []
        self.results = []
        self.answers = []
        self.trump = None
        self.lock = threading.Lock()
        self.client = netclient.NetClient(base_url=server.api_url,
                                          token_manager=FakeTokenStore(server.api_url, *server.sign_in(account)))
        device = f"device-{account.user_id}"
        self.presence = sockethub.PresenceWebSocketManager(api_client=self.client, device_id=device, ping_interval=5,
                                                           on_event=self.on_private)
        self.presence._session_id = server.open_session(account, device)
        self.table = None if table_id is None else self._table_socket(table_id)

    def _table_socket(self, table_id):
        return self.sockethub.GameTableWebSocketManager(
            api_client=self.client, table_id=table_id, ws_path_tpl=f"/ws/gametable/{table_id}/", ping_interval=5,
            on_status=self.statuses.append, on_event=self.on_public)

    def start(self, table=True):
        self.presence.start()
        if table and self.table is not None:
            self.table.start()

    def stop(self):
        self.presence.stop()
        if self.table is not None:
            self.table.disconnect()

    def join(self, table_id):
        answer = self.client.join_game_table(table_id=table_id)
        self.seat = answer["seat_no"]
        self.table = self._table_socket(table_id)
        self.table.start()

    def on_public(self, ev):
        with self.lock:
            self.public.append((ev.type, ev.data))
        if ev.data.get("event") == "called_card.reveal":
            self.trump = ev.data["trump_suit"]

    def on_private(self, ev):
        data, rules = ev.data, self.rules
        name = data["event"]
        with self.lock:
            self.private.append(name)
        if name == "round.result":
            self.results.append(data)
        if name == "table.join_request_result":
            self.answers.append(data)
        if name == "table.invite" and self.join_on_invite and self.table is None:
            self.join(data["table_id"])
        if self.passive:
            return
        if name in ("card.bottom", "anti_call.called"):
            counts = data["calling_card_counts"]
            baguo = bool(data.get("is_baguo"))
            called = next((s for s in rules.SUITS if counts.get(s) == 2), None) if baguo else None
            _, buried = rules.discard_bottom(rules.freeze_cards(data["hand"]), None, "7", baguo, called)
            self.table.put_down_bottom(data.get("is_baguo", False), buried, data["calling_card_counts"])
        elif name == "anti_call.calling":
            self.table.anti_call(data["anti_suits"][0] if self.counter else None)
        elif name == "card.play":
            trick = [(player, rules.freeze_cards(cards)) for player, cards in data["trick"]]
            if self.cheat:
                self.table.play_cards([("RJ", "RJ")] * 5)
                return
            bot = rules.RuleBasedBot(self.seat, self.trump, "7")
            bot.hand = rules.freeze_cards(data["saved_hands"][self.seat])
            cards = list(bot.play(trick))
            self.table.play_cards(cards[:len(trick[0][1])] if trick else cards)

    def events(self):
        with self.lock:
            return [data.get("event", kind) if kind == "notify" else kind for kind, data in self.public]


def invited_friends(server, count=3):
    """`count` new accounts (Friend1, Friend2, ...), each with a started player that joins the
    first table it is invited to: (account, player) pairs."""
    made = []
    for n in range(count):
        account = server.add_account(f"{uuid.uuid4().hex[:8]}@example.com", "correct horse", nickname=f"Friend{n + 1}")
        player = ScriptedPlayer(server, account, join_on_invite=True)
        player.start()
        made.append((account, player))
    return made
