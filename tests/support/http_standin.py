"""A local HTTP server on 127.0.0.1 that records every request and answers from a script.

Tests script replies per (method, path); routes give standing behaviour that a larger
stand-in (the game server) builds on. A route path may hold "<name>" segments, each
matching one path segment, handed to the handler in request.params percent-decoded. Scripted
replies win over routes, exact routes over patterns; anything else gets the fallback reply
(404 unless a test sets another).

A test can take the server away as a stopped server would be (go_away: nothing listens and
every open connection is cut) and bring it back on the same port (come_back), make it
accept upgrades without ever answering them (stall_upgrades), or hold the requests to one
path until it lets them go (hold), as a slow server would.
"""
import functools
import json
import re
import select
import socket
import threading
import time
import zlib
from dataclasses import dataclass, field
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote, urlsplit

import pytest

from support import frame_gaps


def segments_of(match):
    """The "<name>" segments of a matched route, percent-decoded as a server reads them."""
    return {name: unquote(value) for name, value in match.groupdict().items()}


@dataclass
class Request:
    method: str
    path: str
    query: dict
    headers: dict  # lower-case names
    body: bytes
    params: dict = field(default_factory=dict)  # "<name>" segments of the matched route
    raw_query: str = ""  # the query as sent, for checks of order and encoding

    def json(self):
        return json.loads(self.body.decode("utf-8"))


@dataclass
class Reply:
    status: int = 200
    json: object = None
    body: bytes = b""
    headers: dict = field(default_factory=dict)  # or a list of (name, value) pairs, to repeat a field
    delay: float = 0.0  # seconds to wait before answering
    drop: bool = False  # close the connection without an answer
    drip: float = 0.0  # when set, the head goes at once, then the body one byte per `drip` seconds

    def header_fields(self):
        return list(self.headers.items()) if isinstance(self.headers, dict) else list(self.headers)

    def encoded(self):
        if self.json is not None:
            return json.dumps(self.json).encode("utf-8"), "application/json"
        content_type = [value for name, value in self.header_fields() if name.lower() == "content-type"]
        return self.body, (content_type or ["text/plain"])[0]


class StandinServer:
    def __init__(self, ssl_context=None):
        """`ssl_context` (an ssl.SSLContext for the server side) makes it answer over TLS."""
        self.requests = []
        self._scripted = {}
        self._routes = {}
        self._patterns = []  # (method, compiled path, handler)
        self._upgrades = []  # (compiled path, handler)
        self._fallback = Reply(status=404, json={"detail": "not scripted"})
        self._lock = threading.Lock()
        self._holds = {}  # (method, path) -> the event that lets its requests go
        self._lost_answers = {}  # (method, path) -> the replies sent in place of the answers of the next requests
        self._ssl_context = ssl_context
        self._connections = set()  # the sockets of the connections being served
        self.stall_upgrades = threading.Event()  # set: upgrade requests are read and never answered
        self._listen(0)

    def _listen(self, port):
        self._server = ThreadingHTTPServer(("127.0.0.1", port), _handler_for(self))
        self._server.daemon_threads = True
        if self._ssl_context is not None:
            self._server.socket = self._ssl_context.wrap_socket(self._server.socket, server_side=True)
        self._thread = threading.Thread(target=self._server.serve_forever, kwargs={"poll_interval": 0.05},
                                        name="http-standin", daemon=True)
        self._thread.start()
        self._port = self._server.server_address[1]

    @property
    def port(self):
        return self._port

    @property
    def url(self):
        scheme = "https" if self._ssl_context is not None else "http"
        return f"{scheme}://127.0.0.1:{self.port}"

    def go_away(self):
        """As a stopped server: the port refuses connections and every open one is cut."""
        self._let_held_requests_go()
        self._server.shutdown()
        self._server.server_close()
        with self._lock:
            connections = list(self._connections)
        for connection in connections:
            try:
                connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def come_back(self):
        """Listens again on the same port after go_away()."""
        self._listen(self._port)

    def script(self, method, path, reply=None, *, repeat=False, **reply_fields):
        """Queue a reply for the next `method path` request (every one with repeat=True)."""
        reply = reply or Reply(**reply_fields)
        with self._lock:
            self._scripted.setdefault((method.upper(), path), []).append((reply, repeat))

    def unscript(self, method, path):
        """Drops the replies still scripted for `method path`: it is answered as before them."""
        with self._lock:
            self._scripted.pop((method.upper(), path), None)

    def hold(self, method, path, when=None):
        """Holds every `method path` request from now on, once recorded, until the returned
        threading.Event is set; each is then answered as it would have been at that moment (a
        script or route). Set the event later from a timer for a server that answers slowly.
        With `when`, only the requests that come while when() holds are held. close() and
        go_away() let every held request go."""
        gate = threading.Event()
        with self._lock:
            self._holds[(method.upper(), path)] = (gate, when)
        return gate

    def lose_answer(self, method, path, reply=None, **reply_fields):
        """The next `method path` request is handled as usual, and `reply` (a 504 without one)
        goes out in place of its answer: the server took it, and the client never learns so."""
        reply = reply or (Reply(**reply_fields) if reply_fields else Reply(status=504, json={"detail": "time-out"}))
        with self._lock:
            self._lost_answers.setdefault((method.upper(), path), []).append(reply)

    def _let_held_requests_go(self):
        with self._lock:
            gates = [gate for gate, _ in self._holds.values()]
            self._holds.clear()
        for gate in gates:
            gate.set()

    def route(self, method, path, handler):
        """Standing behaviour: handler(request) -> Reply."""
        with self._lock:
            if "<" in path:
                pattern = re.sub(r"<(\w+)>", r"(?P<\1>[^/]+)", re.escape(path))
                self._patterns.append((method.upper(), re.compile(pattern + r"\Z"), handler))
            else:
                self._routes[(method.upper(), path)] = handler

    def fallback(self, reply):
        """The reply to every request that nothing else answers (404 until set)."""
        with self._lock:
            self._fallback = reply

    def upgrade(self, path, handler):
        """Connections upgraded at `path` ("<name>" segments as for routes) go to
        handler(request, sock, request_bytes), which owns the connection until it returns."""
        pattern = re.sub(r"<(\w+)>", r"(?P<\1>[^/]+)", re.escape(path))
        with self._lock:
            self._upgrades.append((re.compile(pattern + r"\Z"), handler))

    def _upgrade_handler(self, request):
        with self._lock:
            for pattern, handler in self._upgrades:
                match = pattern.match(request.path)
                if match:
                    request.params = segments_of(match)
                    self.requests.append(request)
                    return handler
        return None

    def requests_to(self, path):
        with self._lock:
            return [r for r in self.requests if r.path == path]

    def close(self):
        self._let_held_requests_go()
        self._server.shutdown()
        self._server.server_close()

    def _serving(self, connection, serving):
        with self._lock:
            (self._connections.add if serving else self._connections.discard)(connection)

    def _answer(self, request):
        key = (request.method, request.path)
        with self._lock:
            self.requests.append(request)
            gate, when = self._holds.get(key, (None, None))
        if gate is not None and (when is None or when()):
            gate.wait()
        with self._lock:
            queue = self._scripted.get(key)
            if queue:
                reply, repeat = queue[0]
                if not repeat:
                    queue.pop(0)
                return reply
            handler = self._routes.get(key) or self._pattern_handler(request)
            fallback = self._fallback
        answer = handler(request) if handler is not None else fallback
        with self._lock:
            lost = self._lost_answers.get(key)
            if lost:
                return lost.pop(0)
        return answer


    def _pattern_handler(self, request):
        for method, pattern, handler in self._patterns:
            match = pattern.match(request.path)
            if method == request.method and match:
                request.params = segments_of(match)
                return handler
        return None


def _handler_for(standin):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *args):
            pass

        def setup(self):
            super().setup()
            standin._serving(self.connection, True)

        def finish(self):
            standin._serving(self.connection, False)
            super().finish()

        def _serve(self):
            if self.headers.get("Upgrade", "").lower() == "websocket" and self._hand_over():
                return
            length = int(self.headers.get("Content-Length") or 0)
            body = self.rfile.read(length) if length else b""
            parts = urlsplit(self.path)
            request = Request(self.command, parts.path, parse_qs(parts.query),
                              {k.lower(): v for k, v in self.headers.items()}, body, raw_query=parts.query)
            frame_gaps.note()
            reply = standin._answer(request)
            if reply.delay:
                time.sleep(reply.delay)
            if reply.drop:
                self.close_connection = True
                self.connection.shutdown(socket.SHUT_RDWR)
                return
            payload, content_type = reply.encoded()
            if reply.drip:
                self._drip(reply, payload, content_type)
                return
            self.send_response(reply.status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(payload)))
            for name, value in reply.header_fields():
                if name.lower() not in ("content-type", "content-length"):
                    self.send_header(name, value)
            self.end_headers()
            try:
                self.wfile.write(payload)
            except ConnectionError:  # a client that stops reading early (a body over its cap) hangs up
                self.close_connection = True
            frame_gaps.note()

        def _drip(self, reply, payload, content_type):
            head = [f"HTTP/1.1 {reply.status} X", f"Content-Type: {content_type}", f"Content-Length: {len(payload)}"]
            head += [f"{name}: {value}" for name, value in reply.header_fields()
                     if name.lower() not in ("content-type", "content-length")]
            self.close_connection = True
            try:
                self.connection.sendall(("\r\n".join(head) + "\r\n\r\n").encode("latin-1"))
                for at in range(len(payload)):
                    time.sleep(reply.drip)
                    self.connection.sendall(payload[at:at + 1])
            except OSError:  # the client gave up
                pass

        def _hand_over(self):
            parts = urlsplit(self.path)
            request = Request(self.command, parts.path, parse_qs(parts.query),
                              {k.lower(): v for k, v in self.headers.items()}, b"")
            handler = standin._upgrade_handler(request)
            if handler is None:
                return False
            raw = self.raw_requestline + b"".join(f"{k}: {v}\r\n".encode("latin-1") for k, v in self.headers.items())
            self.close_connection = True
            if standin.stall_upgrades.is_set():
                self._hold_unanswered()
                return True
            handler(request, self.connection, raw + b"\r\n")
            return True

        def _hold_unanswered(self):
            """Keeps the connection without a word until the client leaves or the stall ends."""
            while standin.stall_upgrades.is_set():
                try:
                    if select.select([self.connection], [], [], 0.05)[0] and not self.connection.recv(1024):
                        return
                except (OSError, ValueError):
                    return

        do_GET = do_POST = do_PUT = do_PATCH = do_DELETE = _serve

    return Handler


@functools.lru_cache(maxsize=None)
def _gzipped_zeros(size):
    packer = zlib.compressobj(9, zlib.DEFLATED, 16 + zlib.MAX_WBITS)
    chunk = bytes(1 << 20)
    return b"".join(packer.compress(chunk) for _ in range(size >> 20)) + packer.flush()


def gzip_bomb(decoded_size=64 << 20, **reply_fields):
    """A reply of `decoded_size` zero bytes (whole MiB) sent gzip-compressed, about 1000 times smaller."""
    headers = {"Content-Type": "application/json", "Content-Encoding": "gzip"}
    return Reply(body=_gzipped_zeros(decoded_size), headers=headers, **reply_fields)


def unused_port():
    """A port on 127.0.0.1 that nothing listens on (for connection-refused cases)."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.fixture
def http_standin():
    server = StandinServer()
    yield server
    server.close()
