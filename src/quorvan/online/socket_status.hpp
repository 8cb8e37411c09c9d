#pragma once
// The status reports of the presence and table sockets: "connected", "reconnecting", "closed",
// "kicked" and "signed_out". Called on the sockets' own threads.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::online {

namespace py = pybind11;

void on_presence_status(const py::object& status);
void on_table_status(const py::object& status);

// The open turns close on the UI thread, as at a cut of the table socket: Play off, the Assign
// button hidden, the raised cards lowered. For a turn whose round is no longer the user's.
void close_open_turns_on_ui();

}  // namespace quorv::quorvan::online
