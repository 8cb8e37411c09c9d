#pragma once
// The user's own requests to join a table that still wait for an answer: the host's approval
// (or its "waiting"), then the table's ready notice. An approval or a ready notice moves the
// user only for a request of these, once.
//
// The server holds a request across the player's restarts and sign-ins, so the requests of the
// signed-in account are kept on the device with that account (the profile's user id, its
// e-mail without one), in one file of the data folder that maps each account to the ids of its
// tables asked (its 20 latest); only that account's answers find them. A request made while
// the session names no account is kept for the session alone. Read and written with the GIL
// held, on the UI thread and the presence socket's thread.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::online {

namespace py = pybind11;

// _JOIN_REQUESTS_PATH, in the data folder.
void define_join_requests(py::module_& m);

// The user asks to join `table_id` (before the request is sent).
void note_join_asked(const py::object& table_id);

// The request for `table_id` is answered (or refused): no later answer moves the user.
void forget_join_request(const py::object& table_id);

// True when a request of the signed-in account for `table_id` still waits. While a session
// opens before its profile names the account (a start signed in by stored tokens), the answer
// waits up to 10 s for it, with the GIL released.
bool join_request_waits(const py::object& table_id);

// At a sign-out: the session's own requests end with it; those kept with the account wait for
// its next sign-in.
void forget_join_requests();

}  // namespace quorv::quorvan::online
