"""The server side of one websocket, framed by wsproto, and the upgrade checks the game
server's sockets share.

Every frame is one JSON object {"type": ..., "data": {...}} in UTF-8 text. A peer answers
pings itself (unless told not to, to play a server that went silent), records what the
client sent, and lets any thread send to it. Every read and write of the connection holds
the peer's lock: OpenSSL allows one thread at a time on a TLS connection. The areas take a
peer before they answer its upgrade, so what is sent to it meanwhile waits for the answer
and follows it in order, as a server's groups deliver to a socket once it is accepted.

After the closing handshake a TLS peer cuts the connection without close_notify, as many
servers and proxies do, unless it was made with close_notify=True.
"""
import json
import select
import socket
import ssl
import threading

from wsproto import ConnectionType, WSConnection
from wsproto.connection import ConnectionState
from wsproto.events import (AcceptConnection, CloseConnection, Ping, RejectConnection, Request, TextMessage)

from support import frame_gaps

# A presence socket closed with this code was replaced by a sign-in elsewhere.
KICKED = 4001
NORMAL = 1000


class WsPeer:
    def __init__(self, sock, request, close_notify=False):
        self.request = request  # the recorded upgrade request
        self.close_notify = close_notify
        self.received = []  # decoded JSON messages from the client, in order
        self.pings = 0
        self.answer_pings = True
        self.close_code = None  # of the client's close frame
        self.closed = threading.Event()
        self.on_message = None  # called with each decoded message on the peer's thread
        self._sock = sock
        self._conn = WSConnection(ConnectionType.SERVER)
        self._lock = threading.Lock()
        self._cut = False
        self._unsent = []  # the frames sent before the upgrade's answer; None once it went

    # -- the upgrade ---------------------------------------------------------------
    def handshake(self, raw):
        """Feeds the upgrade request; True when wsproto read it as a websocket request."""
        self._conn.receive_data(raw)
        return any(isinstance(event, Request) for event in self._conn.events())

    def accept(self):
        with self._lock:
            self._write(self._conn.send(AcceptConnection()))
            unsent, self._unsent = self._unsent, None
            for event in unsent:
                self._write_if_open(event)

    def refuse(self, status):
        with self._lock:
            self._write(self._conn.send(RejectConnection(status_code=status, has_body=False)))
            self.closed.set()

    # -- sending, from any thread -------------------------------------------------
    def send(self, kind, **data):
        self.send_raw(json.dumps({"type": kind, "data": data}, ensure_ascii=False))

    def notify(self, event, **data):
        self.send("notify", event=event, **data)

    def send_raw(self, text):
        self._send_frame(TextMessage(data=text))

    def close(self, code=NORMAL, reason=""):
        """Closes with a close frame; the client's answer ends the peer."""
        self._send_frame(CloseConnection(code=code, reason=reason))

    def _send_frame(self, event):
        with self._lock:
            if self.closed.is_set():
                return
            if self._unsent is not None:
                self._unsent.append(event)
            else:
                self._write_if_open(event)

    def _write_if_open(self, event):
        """Lock held. A socket that is closing, from either side, takes no more frames."""
        if self._conn.state is ConnectionState.OPEN:
            self._write(self._conn.send(event))

    def drop(self):
        """Cuts the connection without a close frame (and without close_notify over TLS)."""
        with self._lock:
            self.closed.set()
            self._cut = True
            self._shut_down()

    # -- the connection's own thread ------------------------------------------------
    def serve(self):
        """Reads until the connection ends, then ends the transport; runs on the upgrade
        handler's thread."""
        self._sock.settimeout(0.05)
        text_parts = []
        while not self.closed.is_set():
            if not select.select([self._sock], [], [], 0.05)[0]:
                continue
            with self._lock:
                if self.closed.is_set():
                    break
                try:
                    data = self._read_available()
                except (socket.timeout, TimeoutError, ssl.SSLWantReadError):
                    continue
                except OSError:
                    break
                if not data:
                    break
                self._conn.receive_data(data)
                events = list(self._conn.events())
            for event in events:
                if isinstance(event, Ping):
                    self.pings += 1
                    if self.answer_pings:
                        with self._lock:
                            self._write(self._conn.send(event.response()))
                elif isinstance(event, TextMessage):
                    text_parts.append(event.data)
                    if event.message_finished:
                        self._received("".join(text_parts))
                        text_parts = []
                elif isinstance(event, CloseConnection):
                    self.close_code = event.code
                    with self._lock:
                        try:
                            self._write(self._conn.send(event.response()))
                        except Exception:  # our own close frame was already sent
                            pass
                    self.closed.set()
        self.closed.set()
        self._end_transport()

    def _read_available(self):
        """What the connection holds now; over TLS also what OpenSSL has decrypted beyond the
        first read, so that select() sees every later byte."""
        data = self._sock.recv(65536)
        while data and isinstance(self._sock, ssl.SSLSocket) and self._sock.pending():
            data += self._sock.recv(65536)
        return data

    def _end_transport(self):
        with self._lock:
            if self._cut:
                return
            self._cut = True
            if self.close_notify and isinstance(self._sock, ssl.SSLSocket):
                try:
                    self._sock.settimeout(1.0)
                    self._sock.unwrap()  # close_notify, then the client's
                except (OSError, ValueError):
                    pass
            self._shut_down()

    def _shut_down(self):
        try:
            self._sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        frame_gaps.note()

    def _received(self, text):
        frame_gaps.note()
        message = json.loads(text)
        self.received.append(message)
        if self.on_message is not None:
            self.on_message(self, message)

    def _write(self, data):
        try:
            self._sock.sendall(data)
        except OSError:
            self.closed.set()
        frame_gaps.note()


def bearer_token(request):
    field = request.headers.get("authorization", "")
    return field[len("Bearer "):] if field.startswith("Bearer ") else None
