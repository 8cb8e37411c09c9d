"""The presence socket "/ws/presence/": one per signed-in account and device session.

The upgrade must carry a valid access token (else 401) and the id of a session that the
account activated, from the same device (else 403). A newer presence of the account from
another session closes the older one with the kick code; tests and the other areas send
to an account's presence with `server.notify(user_id, event, **data)`.
"""
import uuid

from .sockets import KICKED, WsPeer, bearer_token


def install(server):
    world, tokens = server.world, server.tokens
    server.presence = {}  # user id -> (session id, peer) of the open presence socket
    server.presence_history = []  # every accepted presence peer, in order

    def open_session(account, device_id="device-1"):
        """A session id as /session/activate/ gives it, for `account` on `device_id`."""
        with world.lock:
            session_id = uuid.uuid4().hex
            world.sessions[session_id] = (account.user_id, device_id)
            return session_id

    def notify(user_id, event, **data):
        """Sends a presence event to the account; False when it has no presence socket."""
        with world.lock:
            entry = server.presence.get(user_id)
        if entry is None:
            return False
        entry[1].notify(event, **data)
        return True

    def connect(request, sock, raw):
        peer = WsPeer(sock, request, close_notify=server.tls_close_notify)
        if not peer.handshake(raw):
            return
        with world.lock:
            user_id = tokens.user_of(bearer_token(request) or "", "access")
            if user_id in server.cut_off:
                return  # the connection ends unanswered
            session_id = request.headers.get("x-session-id")
            session = world.sessions.get(session_id)
            if user_id not in world.accounts:
                status = 401
            elif session is None or session != (user_id, request.headers.get("x-device-id")):
                status = 403
            else:
                status = None
                older = server.presence.get(user_id)
                server.presence[user_id] = (session_id, peer)
                server.presence_history.append(peer)
        if status is not None:
            peer.refuse(status)
            return
        peer.accept()
        if older is not None:
            old_session, old_peer = older
            if old_session != session_id:
                old_peer.close(KICKED, "signed_in_elsewhere")
            else:
                old_peer.drop()  # the same session came back: the old connection is dead
        peer.serve()
        with world.lock:
            if server.presence.get(user_id, (None, None))[1] is peer:
                del server.presence[user_id]

    server.open_session = open_session
    server.notify = notify
    server.http.upgrade("/ws/presence/", connect)
