"""The stand-in game server: the REST interface under "/api" and the presence and table
sockets under "/ws/", on the local stand-in HTTP server.

Each area of the interface lives in its own module with an `install(server)` function that
registers its routes. Tests reach the data through `server.world` and can still script any
reply (status, body, delay, dropped connection) with `server.script`.
"""
import traceback

from support.http_standin import StandinServer

from . import (accounts, apple_start, friends, google_authorization, oauth, password_reset, presence, profile,
               rounds, site, table_socket, tables)
from .replies import answer
from .tokens import TokenIssuer
from .world import World

API = "/api"


class GameServer:
    def __init__(self, ssl_context=None):
        """`ssl_context` (a server-side ssl.SSLContext) makes it answer over TLS, sockets included."""
        self.http = StandinServer(ssl_context)
        self.tls_close_notify = False  # whether a socket's TLS ends with close_notify or is cut
        self.cut_off = set()  # user ids whose own network is down: no socket of theirs connects
        self.world = World()
        self.tokens = TokenIssuer()
        for area in (accounts, friends, oauth, password_reset, profile, site, tables, presence, table_socket, rounds,
                     google_authorization, apple_start):
            area.install(self)

    @property
    def url(self):
        return self.http.url

    @property
    def socket_url(self):
        return self.http.url.replace("http", "ws", 1)

    @property
    def google_auth_endpoint(self):
        """The stand-in of Google's authorization endpoint."""
        return self.http.url + google_authorization.PATH

    @property
    def apple_start_endpoint(self):
        return self.http.url + apple_start.PATH

    @property
    def api_url(self):
        return self.http.url + API

    @property
    def requests(self):
        return [r for r in self.http.requests if r.path.startswith(API)]

    def requests_to(self, path):
        return self.http.requests_to(API + path)

    def script(self, method, path, reply=None, **fields):
        """Scripts the next reply to `method path` (a path under the API base)."""
        self.http.script(method, API + path, reply, **fields)

    def unscript(self, method, path):
        """Drops the replies still scripted for `method path` (under the API base)."""
        self.http.unscript(method, API + path)

    def lose_answer(self, method, path, reply=None, **fields):
        """The next `method path` request (under the API base) is taken, and its answer lost."""
        self.http.lose_answer(method, API + path, reply, **fields)

    def hold(self, method, path, when=None):
        """Holds the requests to `method path` (under the API base) until the returned event is
        set; with `when`, those that come while when() holds."""
        return self.http.hold(method, API + path, when)

    def route(self, method, path, handler, signed_in=False):
        """Registers handler(request) -> Reply, or handler(request, account) when signed_in."""
        def run(request):
            with self.world.lock:
                if not signed_in:
                    return handler(request)
                account = self.account_of(request)
                if account is None:
                    return answer(401, detail="Authentication credentials were not provided or are not valid.",
                                  code="token_not_valid")
                return handler(request, account)

        def answer_or_report(request):
            try:
                return run(request)
            except Exception:  # a fault of the stand-in itself: say so instead of dropping the connection
                traceback.print_exc()
                return answer(500, detail="stand-in game server failed: " + traceback.format_exc(limit=1))
        self.http.route(method, API + path, answer_or_report)

    def account_of(self, request):
        field = request.headers.get("authorization", "")
        if not field.startswith("Bearer "):
            return None
        return self.world.accounts.get(self.tokens.user_of(field[len("Bearer "):], "access"))

    def add_account(self, email="player@example.com", password="correct horse", **fields):
        with self.world.lock:
            return self.world.add_account(email, password, **fields)

    def sign_in(self, account, access_lifetime=None):
        """A fresh token pair for `account`, as a sign-in would give it."""
        return self.tokens.issue(account.user_id, "access", access_lifetime), self.tokens.issue(account.user_id, "refresh")

    def cut_off_user(self, user_id):
        """As the player's own network going down: the player's sockets are cut without a close
        frame and none of theirs connects again until let_back(); the table plays on."""
        with self.world.lock:
            self.cut_off.add(user_id)
            peers = [peer for uid, (_, peer) in self.presence.items() if uid == user_id]
            peers += [table[user_id] for table in self.table_peers.values() if user_id in table]
        for peer in peers:
            peer.drop()

    def let_back(self, user_id):
        with self.world.lock:
            self.cut_off.discard(user_id)

    def go_away(self):
        """As a server that stopped: its port refuses connections and every socket is cut without a
        close frame. Its rounds go on meanwhile, playing for whoever does not answer in time."""
        self.http.go_away()

    def come_back(self):
        """Answers again on the same address after go_away()."""
        self.http.come_back()

    def close(self):
        self.http.close()
        with self.world.lock:
            peers = [peer for _, peer in self.presence.values()]
            peers += [peer for table in self.table_peers.values() for peer in table.values()]
        for peer in peers:
            peer.drop()
