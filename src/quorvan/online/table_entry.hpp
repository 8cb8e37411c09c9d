#pragma once
// What a sign-out and a table's end ask of the seat at an online table.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::online {

// The account signs out: an entry not yet taken never is, and the table the user sits at (or
// the seat the server gave an entry) is left as Leave leaves it, the server told on the
// caller's thread while the account's tokens still hold.
void leave_table_at_sign_out();

// The table the user sits at ended at the server (its host left it): its seat is given up
// here, its socket manager no longer held, and the server is not told of a leave.
void give_up_ended_table();

}  // namespace quorv::quorvan::online
