#pragma once
// The one entrance of the round events. Before any handler acts on a round event of the
// presence socket (the user's own side of a round) or of the table socket, the entrance asks:
// is it for a round of the table the user sits at, is that round still the user's, and is the
// turn it opens still open (not opened before, not already played into by this seat, not of a
// trick or phase the table has gone past, not ended)? An event that fails is dropped with one
// log line.
//
// The events name no round, table or trick, and the two sockets keep no order between them, so
// each socket counts the rounds of a visit from its own order, and the k-th round of one is the
// k-th of the other. The table socket's "table.started" or "deal.started" opens its next round,
// its "trick.started" the next trick; a round whose first event was another one is shown
// midway, and none of the user's own events count for it. The presence socket's next round
// begins with its first dealt card after its last round's result, after its last deal finished,
// or with a hand that does not hold the last one dealt, and its round ends with its result.
//
// A private event belongs to the round its own socket is in. It waits for the table's view of
// that round (its deal, and for a turn to play the trump), then goes to its handler in the order
// it came; one of a round the table has gone past is dropped. A round's result counts at once,
// for its round, whatever the table shows. Once the presence socket has gone past a round (its
// result, the next deal), no turn of that round opens and an open one closes.
//
// What the entrance knows belongs to the table socket held in table_ws and starts afresh with
// another one. Called with the GIL held, on the sockets' delivery threads.
#include <pybind11/pybind11.h>

#include <string>

#include "quorvan/online/event_tables.hpp"

namespace quorv::quorvan::online {

namespace py = pybind11;

// False while a socket manager other than table_ws delivers the call (one that was replaced or
// given up); calls that come from no socket manager count as the table socket's.
bool from_table_socket();

// The presence event of `branch`, one of the private round events: dropped, kept until the table
// shows its round's deal, or run by its handler now (after those that wait before it).
void deliver_private_event(const Branch& branch, const Message& message);

// True when the table socket's event `name` may go to its handler; events that belong to no
// round (chat, notices) always may.
bool admit_table_event(const char* name, const py::object& data);

// The handler of "deal.started" has set the round's state back to its start: the user's events
// of that round that waited for it now go to their handlers, on the calling thread.
void deal_reset_done();

// The handler of an admitted round event of the table has run: the user's events that waited
// for what it showed go to their handlers now, on the calling thread.
void table_event_done();

// The table socket was cut: what it announced meanwhile is lost, so its next round start opens
// a new round even when the end of the one shown did not come, and not one before the round the
// presence socket is in.
void note_table_gap();

// The presence socket was cut: a whole round of the user's may be lost in the gap, so its next
// deal is not one before the round the table shows.
void note_presence_gap();

// False when the user's play that the table socket just announced was already left out of the
// hand shown: the presence socket brought the turn of a later trick, with its hand, first.
bool own_play_still_in_hand();

// The table socket's events that belong to no round (chat, notices).
bool outside_rounds(const std::string& event);

// What the steps of an admitted table event's handler belong to (round::PostsBelongTo): the visit
// of the table it was admitted for, which ends when another table socket (or none) is held or the
// table tells its end, and, `of_round`, the round the table shows, which ends when the table
// shows a later one. Asked when a step comes due, it answers false once they have ended, with one
// debug line; the step is then dropped. (A private event's steps belong to its round also on the
// user's side: they end once the presence socket has gone past it.)
py::object visit_of_steps(bool of_round);

// The table told its end itself ("table_dissolved"), so the close of its socket that follows
// is no news to the user.
void note_table_end_told();
bool table_end_told();

}  // namespace quorv::quorvan::online
