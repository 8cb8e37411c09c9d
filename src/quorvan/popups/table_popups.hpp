#pragma once
// The popups of the online table shown: the counter-call question, the chat and the mute list.
// However the table is left (Leave, another table, lost, dissolved, a kick, a sign-out), the
// table screen switches, and the switch closes them: none asks about a table that is gone.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::popups {

namespace py = pybind11;

// `popup`, open now, closes when the table shown is left.
void close_with_table(const py::object& popup);

// Closes the popups of the table shown (the table screen's switch calls it).
void close_table_popups();

}  // namespace quorv::quorvan::popups
