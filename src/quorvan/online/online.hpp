#pragma once
// The online tables: entering and leaving them, the handlers of the presence and table
// sockets, the user's bottom and play turns and the round results.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::online {

namespace py = pybind11;

// Defines the area's functions on the module, in their order.
void register_online(py::module_& m);

void define_table_entry(py::module_& m);      // table_entry.cpp
void define_presence_events(py::module_& m);  // presence_events.cpp
void define_table_events(py::module_& m);     // table_events.cpp
void define_bottom_turn(py::module_& m);      // bottom_turn.cpp
void define_play_turn(py::module_& m);        // play_turn.cpp
void define_round_results(py::module_& m);    // round_results.cpp

}  // namespace quorv::quorvan::online
