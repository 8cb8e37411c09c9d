"""The table socket "/ws/gametable/<table_id>/": one per player seated at a table.

The upgrade must carry a valid access token (else 401), name a table that exists (else
404) and come from a player seated there (else 403). Joining announces the seats; the
players' actions go to the table's round (rounds.py).
"""
from .sockets import NORMAL, WsPeer, bearer_token


def seats_record(world, table):
    """The "seats" of a "table_state": seat number as text -> seat record, all four."""
    seats = {str(seat): {"user_id": None, "nickname": f"Player_{seat}", "avatar": None, "title_level": None}
             for seat in range(4)}
    for user_id, seat in table.seats.items():
        account = world.accounts.get(user_id)
        if account is not None:
            seats[str(seat)] = {"user_id": user_id, "nickname": account.nickname, "avatar": account.avatar or None,
                                "title_level": account.progress.get("current_title_level")}
    return seats


def install(server):
    world, tokens = server.world, server.tokens
    server.table_peers = {}  # table id -> {user id: peer}

    def broadcast(table_id, kind, **data):
        with world.lock:
            peers = list(server.table_peers.get(table_id, {}).values())
        for peer in peers:
            peer.send(kind, **data)

    def announce(table_id, event, **data):
        broadcast(table_id, "notify", event=event, **data)

    def table_peer(table_id, user_id):
        with world.lock:
            return server.table_peers.get(table_id, {}).get(user_id)

    def connect(request, sock, raw):
        peer = WsPeer(sock, request, close_notify=server.tls_close_notify)
        if not peer.handshake(raw):
            return
        table_id = request.params["table_id"]
        with world.lock:
            user_id = tokens.user_of(bearer_token(request) or "", "access")
            if user_id in server.cut_off:
                return  # the connection ends unanswered
            table = world.tables.get(table_id)
            if user_id not in world.accounts:
                status = 401
            elif table is None:
                status = 404
            elif user_id not in table.seats:
                status = 403
            else:
                status = None
                older = server.table_peers.setdefault(table_id, {}).get(user_id)
                server.table_peers[table_id][user_id] = peer
                seats = seats_record(world, table)
                account = world.accounts[user_id]
                seat_no = table.seats[user_id]
        if status is not None:
            peer.refuse(status)
            return
        peer.accept()
        if older is not None:
            older.drop()
        peer.on_message = lambda p, message: server.table_action(table_id, user_id, message)
        broadcast(table_id, "table_state", seats=seats)
        for other_id, other in list(server.table_peers.get(table_id, {}).items()):
            if other_id != user_id:
                other.send("table_seat_update", nickname=account.nickname, action="joined", seat_no=seat_no,
                           avatar=account.avatar or None, title_level=account.progress.get("current_title_level"))
        peer.serve()
        with world.lock:
            peers = server.table_peers.get(table_id, {})
            if peers.get(user_id) is peer:
                del peers[user_id]

    def table_left(table, account, seat_no):
        """After a leave: the host's ends the table ("table_dissolved", then a normal close of
        every table socket); anyone else's is announced to the others."""
        if table.table_id not in world.tables:
            round_ = getattr(server, "rounds", {}).get(table.table_id)
            if round_ is not None:
                round_.stopped.set()
            broadcast(table.table_id, "table_dissolved")
            with world.lock:
                peers = list(server.table_peers.get(table.table_id, {}).values())
            for peer in peers:
                peer.close(NORMAL, "table_dissolved")
        elif seat_no is not None:
            broadcast(table.table_id, "table_seat_update", nickname=account.nickname, action="left", seat_no=seat_no,
                      new_host_seat_no=None)

    server.table_left = table_left
    server.broadcast = broadcast
    server.announce = announce
    server.table_peer = table_peer
    server.table_action = lambda table_id, user_id, message: None  # the round area replaces it
    server.http.upgrade("/ws/gametable/<table_id>/", connect)
