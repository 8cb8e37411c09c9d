"""The leaderboard and the online tables: creating, joining, leaving, invitations and join
requests, chat, the player list and muting."""
from .replies import answer, body_of
from .world import JoinRequest, Table

DECISIONS = ("approve", "reject")


def leaderboard_entries(accounts):
    ranked = sorted(accounts, key=lambda a: (-a.score, a.user_id))
    return [{"rank": place, "player": a.nickname, "level": a.progress["current_level"], "score": str(a.score),
             "status": a.status, "user_id": a.user_id} for place, a in enumerate(ranked, start=1)]


def install(server):
    world = server.world

    def leaderboard(around_me):
        def handler(request, account):
            try:
                count = int(request.query.get("num_to_show", ["20"])[0])
            except ValueError:
                return answer(400, error="num_to_show must be a whole number.")
            entries = leaderboard_entries(world.accounts.values())
            if around_me:
                mine = next(i for i, entry in enumerate(entries) if entry["user_id"] == account.user_id)
                start = max(0, min(mine - count // 2, len(entries) - count))
                entries = entries[start:start + count]
            else:
                entries = entries[:count]
            return answer(200, results_by_category={"all": entries, "monthly": list(entries), "weekly": list(entries)})
        return handler

    def with_table(handler):
        def run(request, account):
            table = world.tables.get(request.params["table_id"])
            if table is None:
                return answer(404, ok=False, error="Table not found.")
            return handler(request, account, table)
        return run

    def create(request, account):
        table = Table(f"t{world.next_id()}", account.user_id, seats={account.user_id: 0},
                      invited=dict(body_of(request).get("together_list") or {}))
        world.tables[table.table_id] = table
        for user_id in table.invited:
            if str(user_id).isdigit():
                server.notify(int(user_id), "table.invite", table_id=table.table_id, host_name=account.nickname,
                              host_id=account.user_id)
        return answer(200, ok=True, table_id=table.table_id, seat_no=0)

    def join(request, account, table):
        if account.user_id not in table.seats:
            seat = table.free_seat()
            if seat is None:
                return answer(409, ok=False, error="The table is full.")
            table.seats[account.user_id] = seat
        return answer(200, ok=True, seat_no=table.seats[account.user_id])

    def leave(request, account, table):
        seat = table.seats.pop(account.user_id, None)
        if account.user_id == table.host_id:
            del world.tables[table.table_id]
        server.table_left(table, account, seat)
        return answer(200, ok=True)

    def decline(request, account, table):
        body = body_of(request)
        table.declined.append({"user_id": account.user_id, "host_id": body.get("host_id"),
                               "user_nickname": body.get("user_nickname")})
        server.notify(table.host_id, "invite.declined", user_nickname=body.get("user_nickname") or account.nickname)
        return answer(200, ok=True)

    def request_join(request, account, table):
        if str(account.user_id) in table.invited:
            return answer(200, ok=True, source="invitation", status="waiting" if table.playing else "approved")
        join_request = JoinRequest(f"r{world.next_id()}", table.table_id, account.user_id,
                                   body_of(request).get("nickname") or "Player")
        world.join_requests[join_request.request_id] = join_request
        server.notify(table.host_id, "table.join_request", request_id=join_request.request_id,
                      requester_nickname=join_request.nickname)
        return answer(200, ok=True, source=None, status="pending", request_id=join_request.request_id)

    def respond_join(request, account):
        join_request = world.join_requests.get(request.params["request_id"])
        table = join_request and world.tables.get(join_request.table_id)
        if table is None:
            return answer(404, ok=False, error="Join request not found.")
        if table.host_id != account.user_id:
            return answer(403, ok=False, error="Only the host answers join requests.")
        decision = body_of(request).get("decision")
        if decision not in DECISIONS:
            return answer(400, ok=False, error="The decision is approve or reject.")
        join_request.decision = decision
        if decision == "approve":
            table.invited[str(join_request.user_id)] = join_request.nickname
        # While a round runs the approved player waits; the round's end says when to come in.
        join_request.waiting = decision == "approve" and table.playing
        server.notify(join_request.user_id, "table.join_request_result", decision=decision,
                      host_nickname=account.nickname, table_id=table.table_id,
                      status=None if decision == "reject" else "waiting" if join_request.waiting else "approved")
        return answer(200, ok=True)

    def chat(request, account, table):
        if account.user_id not in table.seats:
            return answer(403, ok=False, error="You are not at this table.")
        body = body_of(request)
        table.chat.append({"user_id": account.user_id, "sender_nickname": body.get("sender_nickname"),
                           "message": body.get("message")})
        server.announce(table.table_id, "table.chat_message", sender_name=body.get("sender_nickname") or account.nickname,
                        message=body.get("message"))
        return answer(200, ok=True)

    def human_players(request, account, table):
        players = {world.accounts[user_id].nickname: user_id for user_id in table.seats if user_id in world.accounts}
        return answer(200, ok=True, players=players)

    def mute(request, account, table):
        if table.host_id != account.user_id:
            return answer(403, ok=False, muted=False, error="Only the host can mute players.")
        body = body_of(request)
        table.muted[body.get("muted_id")] = body.get("muted_name")
        server.announce(table.table_id, "table.mute_message", muted_name=body.get("muted_name"))
        return answer(200, ok=True, muted=True)

    server.route("GET", "/leaderboard/", leaderboard(around_me=False), signed_in=True)
    server.route("GET", "/leaderboard/aroundme/", leaderboard(around_me=True), signed_in=True)
    server.route("POST", "/table/create/", create, signed_in=True)
    server.route("POST", "/table/join/<table_id>/", with_table(join), signed_in=True)
    server.route("POST", "/table/leave/<table_id>/", with_table(leave), signed_in=True)
    server.route("POST", "/table/decline/<table_id>/", with_table(decline), signed_in=True)
    server.route("POST", "/table/request-join/<table_id>/", with_table(request_join), signed_in=True)
    server.route("POST", "/table/respond-join/<request_id>/", respond_join, signed_in=True)
    server.route("POST", "/table/chat/<table_id>/", with_table(chat), signed_in=True)
    server.route("GET", "/table/<table_id>/human_players/", with_table(human_players), signed_in=True)
    server.route("POST", "/table/<table_id>/mute_player/", with_table(mute), signed_in=True)
