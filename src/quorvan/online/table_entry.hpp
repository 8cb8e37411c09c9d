#pragma once
// What a sign-out and a table's end ask of the seat at an online table.
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace quorv::quorvan::online {

// The account signs out: an entry not yet taken never is, and the table the user sits at (or
// the seat the server gave an entry) is left as Leave leaves it, the server told on the
// caller's thread while the account's tokens still hold.
void leave_table_at_sign_out();

// Whether the user sits at `table_id` (its table socket is held).
bool sits_at_table(const py::object& table_id);

// The user asked whether to move to `table_id` instead of playing on, as an invitation of
// `host_name` asks. An answer to a join request that meets a round in play, when it comes or
// once its seat is granted, asks so.
void ask_to_enter(const py::object& table_id, const py::object& host_name);

// The table the user sits at ended at the server (its host left it): its seat is given up
// here, its socket manager no longer held, and the server is not told of a leave.
void give_up_ended_table();

}  // namespace quorv::quorvan::online
