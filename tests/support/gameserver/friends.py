"""Friends: friendships, friend requests by e-mail address, presence, and the open tables a
player could join. Ids travel in the JSON bodies; presence is the account's status."""
from .replies import answer, body_of


def user_record(account):
    return {"id": account.user_id, "nickname": account.nickname, "email": account.email,
            "current_level": account.progress["current_level"]}


def install(server):
    world = server.world

    def seated(account):
        return any(account.user_id in table.seats for table in world.tables.values())

    def friend_record(account):
        return {**user_record(account), "online": account.status.lower() == "online", "in_table": seated(account)}

    def table_record(table):
        host = world.accounts.get(table.host_id)
        return {"table_status": "started" if table.playing else "waiting", "host_id": table.host_id,
                "host_nickname": host.nickname if host else "", "host_email": host.email if host else "",
                "host_title_level": (host.progress["current_title_level"] + 1) if host else 1}

    def friends(request, account):
        people = sorted(world.friends_of(account), key=lambda a: a.user_id)
        tables = {table.table_id: table_record(table) for table in world.tables.values()
                  if table.free_seat() is not None}
        return answer(200, friends=[friend_record(a) for a in people], tables=tables)

    def requests_list(mine, other, key):
        def handler(request, account):
            items = [{"id": r.request_id, key: user_record(world.accounts[getattr(r, other)])}
                     for r in world.friend_requests.values()
                     if getattr(r, mine) == account.user_id and getattr(r, other) in world.accounts]
            return answer(200, items=items)
        return handler

    def open_request(request, account, side):
        request_id = body_of(request).get("request_id")
        found = world.friend_requests.get(request_id) if isinstance(request_id, int) else None
        if found is None or getattr(found, side) != account.user_id:
            return None
        return found

    def answer_request(accepting):
        def handler(request, account):
            found = open_request(request, account, "to_id")
            if found is None:
                return answer(404, message="Friend request not found.")
            del world.friend_requests[found.request_id]
            if accepting:
                world.friendships.add(frozenset((found.from_id, found.to_id)))
                return answer(200, message="Friend request accepted.")
            return answer(200, message="Friend request declined.")
        return handler

    def cancel(request, account):
        found = open_request(request, account, "from_id")
        if found is None:
            return answer(404, message="Friend request not found.")
        del world.friend_requests[found.request_id]
        return answer(200, message="Friend request cancelled.")

    def unfriend(request, account):
        pair = frozenset((account.user_id, body_of(request).get("user_id")))
        if pair not in world.friendships:
            return answer(404, message="You are not friends.")
        world.friendships.discard(pair)
        return answer(200, message="Friend removed.")

    def send_request(request, account):
        email = body_of(request).get("email")
        other = world.account_by_email(email) if isinstance(email, str) else None
        if other is None:
            return answer(200, message="No account uses this address.", exists=False)
        if other.user_id == account.user_id:
            return answer(400, message="You cannot add yourself.")
        if frozenset((account.user_id, other.user_id)) in world.friendships:
            return answer(400, message="You are already friends.")
        if any({r.from_id, r.to_id} == {account.user_id, other.user_id} for r in world.friend_requests.values()):
            return answer(400, message="A friend request between you is already open.")
        world.request_friendship(account, other)
        return answer(200, message="Friend request sent.", exists=True)

    server.route("GET", "/friends/", friends, signed_in=True)
    server.route("GET", "/friends/inbox/", requests_list("to_id", "from_id", "from_user"), signed_in=True)
    server.route("GET", "/friends/outbox/", requests_list("from_id", "to_id", "to_user"), signed_in=True)
    server.route("POST", "/friends/accept/", answer_request(accepting=True), signed_in=True)
    server.route("POST", "/friends/decline/", answer_request(accepting=False), signed_in=True)
    server.route("POST", "/friends/cancel/", cancel, signed_in=True)
    server.route("POST", "/friends/unfriend/", unfriend, signed_in=True)
    server.route("POST", "/friends/request/", send_request, signed_in=True)
