"""Steps of an online table's events still to come when the user's visit of the table ends: the
user leaves, the table is dissolved, the user signs out, or the table begins its next round. They
belong to the visit and round that posted them and are dropped then, so the table shown afterwards
(the single-player table, or the next round's) stays as it was and nothing is logged.

The steps are held back by the application itself: the end of the deal pauses before the bottom's
flight, another player's counter-call pauses between the bottom's flights, and the records of a
round's result are shown after a pause. The user is a guest at seat 1 of a friend's table; the
stand-in server sends the table's events, over ws and over wss."""
import logging

import pytest

from support.threads import finish_round_resets

from .conftest import (deal_started, handlers_at_a_fast_pace, run, seat_at_a_friends_table, sign_in_as_new_user,
                       until)
from .test_outages import app_server, quick_reconnects  # noqa: F401  (over ws and wss)

FRIENDS_SEAT = 0  # the friend who made the table, at the user's left (player 3)
FRIENDS_PLAYER = 3


def looks(root, but=()):
    """What a table shows, widget by widget, but for its message line and the areas `but`."""
    left_out = (root.message_label, *but)
    return [(type(w).__name__, getattr(w, "text", None), getattr(w, "source", None), getattr(w, "disabled", None),
             w.opacity, len(w.children)) for w in root.walk(restrict=True)
            if w not in left_out and w.parent not in left_out]


class Visit:
    def __init__(self, quorvan, server, clock, me, host, table_id):
        self.q, self.server, self.clock = quorvan, server, clock
        self.me, self.host, self.table_id = me, host, table_id

    @property
    def table(self):
        return self.q.GameScreen.game_app.root


# -- the steps still to come ---------------------------------------------------------------

def deal_finished(visit):
    visit.server.announce(visit.table_id, "deal.finished", host_player=FRIENDS_SEAT)
    table = visit.table
    until(visit.clock, lambda: not table.leave_button.disabled)  # Leave is free: the flight's pause begins


def counter_called(visit):
    visit.server.announce(visit.table_id, "anti_call.called", player=FRIENDS_SEAT, anti_called_trump="♠",
                          nickname="Host")
    table = visit.table
    until(visit.clock, lambda: table.player_trick_box[FRIENDS_PLAYER].children)  # its card shown: the pause begins


def round_result(visit):
    table = visit.table
    visit.server.announce(visit.table_id, "round.ended")
    until(visit.clock, lambda: not table.leave_button.disabled)  # the round's end frees Leave
    visit.server.notify(visit.me.user_id, "round.result", is_winner=True,
                        is_1v3=False, total_attack_score=80, num_user=2)
    until(visit.clock, lambda: visit.q.records_popup is not None and visit.q.records_popup._is_open)


# -- the ends of the visit -------------------------------------------------------------------

# Each end runs the clock until what the end itself shows has been drawn.
RETURN_SETTLES = 0.15  # the single-player table's own updates after a return come 0.1 s after it
# How long a notice holds the single-player table's line; a line cleared under one clears the
# notice after it when the hold ends.
NOTICE_HOLD = 2.0


def leave(visit):
    visit.table.leave_button.dispatch("on_release")
    finish_round_resets(visit.q, visit.clock.step)  # the return goes on after its round reset
    run(visit.clock, RETURN_SETTLES)


def dissolved(visit):
    """The friend who made the table leaves it: the server ends the table."""
    with visit.server.world.lock:
        table = visit.server.world.tables.pop(visit.table_id)
    visit.server.table_left(table, visit.host, FRIENDS_SEAT)
    single = visit.q.App.get_running_app().single_player_screen
    until(visit.clock, lambda: visit.q.GameScreen.game_app is single)
    finish_round_resets(visit.q, visit.clock.step)  # its notice comes after the return
    run(visit.clock, RETURN_SETTLES)


def sign_out(visit):
    visit.q.on_logout_success()
    finish_round_resets(visit.q, visit.clock.step)
    run(visit.clock, RETURN_SETTLES)


def next_round(visit):
    visit.server.announce(visit.table_id, "round.ended", reason="finished")
    visit.server.announce(visit.table_id, "deal.started")
    table = visit.table
    until(visit.clock, lambda: table.leave_button.disabled)


# "table_dissolved" comes on the table socket after the handler before it, and the return it posts
# runs before that handler's steps come due; the records' pause is what outlasts it.
CASES = [
    (deal_finished, leave), (deal_finished, sign_out), (deal_finished, next_round),
    (counter_called, leave), (counter_called, sign_out),
    (round_result, leave), (round_result, dissolved), (round_result, sign_out), (round_result, next_round),
]


@pytest.mark.parametrize("pending, end", CASES, ids=[f"{p.__name__}-{e.__name__}" for p, e in CASES])
def test_steps_of_a_visit_that_ended_change_nothing_on_the_table_shown_after_it(quorvan, application, app_server,
                                                                                clock, caplog, pending, end):
    me = sign_in_as_new_user(quorvan, app_server, clock)
    run(clock, 1.0)  # the table settles after the sign-in
    single = quorvan.GameScreen.game_app.root
    before = looks(single, but=[single.bottom_card_box])
    host, table = seat_at_a_friends_table(quorvan, app_server, clock, me)
    # The entry's notice on the single-player table has had its time before the visit's steps:
    # the return's own clear of the line then comes under no notice, however the frames fell.
    run(clock, NOTICE_HOLD)
    with handlers_at_a_fast_pace(quorvan):  # the deal's start and its second-long pause
        deal_started(quorvan, app_server, clock, table.table_id)
    visit = Visit(quorvan, app_server, clock, me, host, table.table_id)
    pending(visit)
    logged_before_the_end = len(caplog.records)
    end(visit)
    shown = quorvan.GameScreen.game_app.root
    settled = looks(shown)
    added = []
    for box in (shown, shown.bottom_card_box):
        box.bind(children=lambda box, children: added.append((type(box).__name__, len(children))))
    run(clock, 3.0)  # past every step held back
    assert looks(shown) == settled and added == []
    if end in (leave, dissolved):
        # The return empties the bottom area; nothing comes into it after (above).
        assert shown is single and looks(single, but=[single.bottom_card_box]) == before
        assert single.message_label.text == ("Returned to single player mode." if end is leave
                                             else "Table has been dissolved.")
    assert [r.getMessage() for r in caplog.records[logged_before_the_end:] if r.levelno >= logging.ERROR] == []
