#pragma once
// What a sign-out asks of the online tables.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::online {

// The account signs out: an entry not yet taken never is, and the table the user sits at (or
// the seat the server gave an entry) is left as Leave leaves it, the server told on the
// caller's thread while the account's tokens still hold.
void leave_table_at_sign_out();

}  // namespace quorv::quorvan::online
