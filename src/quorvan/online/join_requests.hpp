#pragma once
// The user's own requests to join a table that still wait for an answer: the host's approval
// (or its "waiting"), then the table's ready notice. An approval or a ready notice moves the
// user only for a request of these, once. Read and written with the GIL held, on the UI thread
// and the presence socket's thread.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::online {

namespace py = pybind11;

// The user asks to join `table_id` (before the request is sent).
void note_join_asked(const py::object& table_id);

// The request for `table_id` is answered (or refused): no later answer moves the user.
void forget_join_request(const py::object& table_id);

// True when a request for `table_id` still waits.
bool join_request_waits(const py::object& table_id);

// Nothing of one account's requests outlives its sign-out.
void forget_join_requests();

}  // namespace quorv::quorvan::online
