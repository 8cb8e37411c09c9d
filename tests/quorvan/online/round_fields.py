"""The fields that tie a round event to its table, round and turn, as the stand-in sends them:
every round event names its round, a private one its table, and a turn to play or a play its
trick. `with_round_fields` fills in round 1 at the table the `socket` fixture seats the user
at, and trick 1, for the fields a test does not give."""
TABLE_ID = "t7"  # the table id of the `socket` fixture's stand-in
PRIVATE_ROUND_EVENTS = {"card.dealt", "deal.finished", "card.bottom", "bottom.timeout", "anti_call.calling",
                        "anti_call.called", "card.play", "round.result"}
TABLE_EVENTS_OUTSIDE_ROUNDS = {"game.crashed", "table.chat_message", "table.mute_message", "table.not_ready"}
TRICK_EVENTS = {"card.play", "card.played"}


def with_round_fields(event, data, private):
    """`data` of the event with the missing round fields filled in."""
    filled = dict(data)
    if private and event not in PRIVATE_ROUND_EVENTS:
        return filled
    if not private and (event is None or event in TABLE_EVENTS_OUTSIDE_ROUNDS):
        return filled
    if private:
        filled.setdefault("table_id", TABLE_ID)
    filled.setdefault("round", 1)
    if event in TRICK_EVENTS:
        filled.setdefault("trick_no", 1)
    return filled
