"""A stand-in for the friends service that answers every list from memory, each answer a
success: the friends with the open tables, the incoming and the outgoing friend requests."""


class ListedFriends:
    def __init__(self, friends=(), inbox=(), outbox=(), tables=None):
        self.friends, self.inbox, self.outbox = list(friends), list(inbox), list(outbox)
        self.tables = dict(tables or {})

    def list_friends(self):
        return True, {}, self.friends, self.tables

    def list_inbox(self):
        return True, {}, self.inbox

    def list_outbox(self):
        return True, {}, self.outbox
