"""A network path that runs behind on one kind of socket: a TCP proxy in front of a stand-in game
server (plain http and ws) that hands on what the server sends over the presence or the table
sockets `lag` seconds late, in order, while the calls and the other socket pass at once.

    path = LaggedSockets(server)        # the application's base address is path.url
    path.lag["gametable"] = 5.0         # or "presence"; may change at any moment

The lag holds the server's messages (text frames) and its closing frame; its answers to the
client's pings pass at once, so a lag longer than the ping interval is not a lost connection.
A frame keeps the lag it met when it arrived: when the lag shrinks, the frames behind it still
wait for it, as a stream does. What the client sends is never held.
"""
import socket
import struct
import threading
import time
from collections import deque
from urllib.parse import urlsplit

KINDS = {"/ws/presence/": "presence", "/ws/gametable/": "gametable"}
_CONTROL_PASSING = (0x9, 0xA)  # ping, pong
_CHUNK = 65536


def _read_until(sock, buffer, marker):
    """Reads until `marker` is in buffer; (head through marker, rest), or (None, buffer) at EOF."""
    while marker not in buffer:
        data = sock.recv(_CHUNK)
        if not data:
            return None, buffer
        buffer += data
    end = buffer.index(marker) + len(marker)
    return buffer[:end], buffer[end:]


def _frame(buffer):
    """The first whole websocket frame of buffer: (opcode, frame bytes, rest), or None."""
    if len(buffer) < 2:
        return None
    length, at = buffer[1] & 0x7F, 2
    if length == 126:
        if len(buffer) < 4:
            return None
        length, at = struct.unpack("!H", buffer[2:4])[0], 4
    elif length == 127:
        if len(buffer) < 10:
            return None
        length, at = struct.unpack("!Q", buffer[2:10])[0], 10
    if buffer[1] & 0x80:
        at += 4
    end = at + length
    if len(buffer) < end:
        return None
    return buffer[0] & 0x0F, buffer[:end], buffer[end:]


class _LateStream:
    """What goes to the client of one socket, each piece once its due time has come."""

    def __init__(self, client):
        self.client, self.due, self.ready = client, deque(), threading.Condition()
        threading.Thread(target=self._deliver, daemon=True).start()

    def later(self, data, lag):
        with self.ready:
            self.due.append((time.monotonic() + lag, data))
            self.ready.notify()

    def now(self, data):
        try:
            self.client.sendall(data)
        except OSError:
            pass

    def _deliver(self):
        while True:
            with self.ready:
                while not self.due:
                    self.ready.wait()
                at, data = self.due[0]
                wait = at - time.monotonic()
                if wait > 0:
                    self.ready.wait(min(wait, 0.05))
                    continue
                self.due.popleft()
            if data is None:
                _shut(self.client)
                return
            self.now(data)


def _shut(sock):
    try:
        sock.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    sock.close()


class LaggedSockets:
    def __init__(self, server):
        target = urlsplit(server.url)
        self.target = (target.hostname, target.port)
        self.lag = {"presence": 0.0, "gametable": 0.0}
        self._listener = socket.create_server(("127.0.0.1", 0))
        self._open = []
        self._closed = threading.Event()
        threading.Thread(target=self._accept, daemon=True).start()

    @property
    def url(self):
        return f"http://127.0.0.1:{self._listener.getsockname()[1]}"

    def close(self):
        self._closed.set()
        _shut(self._listener)
        for sock in list(self._open):
            _shut(sock)

    def _accept(self):
        while not self._closed.is_set():
            try:
                client, _ = self._listener.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(client,), daemon=True).start()

    def _serve(self, client):
        try:
            upstream = socket.create_connection(self.target)
        except OSError:
            _shut(client)
            return
        self._open += [client, upstream]
        head, rest = _read_until(client, b"", b"\r\n\r\n")
        if head is None:
            _shut(client)
            _shut(upstream)
            return
        path = head.split(b" ", 2)[1].decode("latin-1") if head.count(b" ") >= 2 else ""
        kind = next((name for prefix, name in KINDS.items() if path.startswith(prefix)), None)
        upstream.sendall(head + rest)
        threading.Thread(target=self._pipe, args=(client, upstream), daemon=True).start()
        if kind is None:
            self._pipe(upstream, client)
        else:
            self._lag_frames(upstream, client, kind)

    @staticmethod
    def _pipe(source, sink):
        try:
            while True:
                data = source.recv(_CHUNK)
                if not data:
                    break
                sink.sendall(data)
        except OSError:
            pass
        _shut(sink)

    def _lag_frames(self, upstream, client, kind):
        stream = _LateStream(client)
        try:
            head, buffer = _read_until(upstream, b"", b"\r\n\r\n")
            if head is None:
                stream.later(None, 0.0)
                return
            stream.now(head)
            if not head.startswith(b"HTTP/1.1 101"):  # a refused upgrade: its answer as it comes
                stream.now(buffer)
                self._pipe(upstream, client)
                return
            while True:
                while (frame := _frame(buffer)) is not None:
                    opcode, data, buffer = frame
                    if opcode in _CONTROL_PASSING:
                        stream.now(data)
                    else:
                        stream.later(data, self.lag[kind])
                data = upstream.recv(_CHUNK)
                if not data:
                    break
                buffer += data
        except OSError:
            pass
        stream.later(None, self.lag[kind])
