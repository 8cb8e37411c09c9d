#pragma once
// The one entrance of the round events. Before any handler acts on a round event of the
// presence socket (the user's own side of a round) or of the table socket, the entrance asks:
// is it for the table the user sits at now, for the round that table shows (a private one: a
// round whose deal it showed), and is the turn it opens still open (not opened before, not
// already played into by this seat, not of a trick or phase the table has gone past, not
// ended)? An event that fails is dropped with one log line.
//
// Every round event names its round (`round`); a private one also names its table
// (`table_id`), and a turn to play and a play name their trick (`trick_no`). An event that
// does not is dropped: it could not be told from an older table's or round's.
//
// What the entrance knows belongs to the table socket held in table_ws and starts afresh with
// another one. Called with the GIL held, on the sockets' delivery threads.
#include <pybind11/pybind11.h>

#include <string>

namespace quorv::quorvan::online {

namespace py = pybind11;

// False while a socket manager other than table_ws delivers the call (one that was replaced or
// given up); calls that come from no socket manager count as the table socket's.
bool from_table_socket();

// True when the presence event `name`, one of the private round events, may go to its handler.
bool admit_private_event(const char* name, const py::object& data);

// True when the table socket's event `name` may go to its handler; events that belong to no
// round (chat, notices) always may.
bool admit_table_event(const char* name, const py::object& data);

// The table socket's events that belong to no round (chat, notices).
bool outside_rounds(const std::string& event);

// What the steps of an admitted event's handler belong to (round::PostsBelongTo): the visit of
// the table it was admitted for, which ends when another table socket (or none) is held or the
// table tells its end, and, `of_round`, the round the table shows, which ends when the table
// shows a later one. Asked when a step comes due, it answers false once they have ended, with one
// debug line; the step is then dropped.
py::object visit_of_steps(bool of_round);

// The table told its end itself ("table_dissolved"), so the close of its socket that follows
// is no news to the user.
void note_table_end_told();
bool table_end_told();

}  // namespace quorv::quorvan::online
