#pragma once
// Player progression and records: experience, levels and titles, the records popup, the
// skip-counter-call popup and the switch between the Assign and Play buttons.
#include <pybind11/pybind11.h>

#include <cstddef>

namespace quorv::quorvan::progression {

namespace py = pybind11;

// Defines the area's functions on the module, in their order.
void register_progression(py::module_& m);

void define_experience(py::module_& m);      // experience.cpp
void define_records_popup(py::module_& m);   // records_popup.cpp
void define_anticall_popup(py::module_& m);  // anticall_popup.cpp
void define_assign_switch(py::module_& m);   // assign_switch.cpp

// player_level_titles' entry for a title level: a number's whole part clamped to the list, the
// first title for anything else (logged when the level is not the entry's). The records popup, the
// title belt and the seats share it.
std::size_t shown_title_index(const py::handle& title_level);

// The experience that completes `level` with the level unit in force (BASE_LEVEL_EXP when usable).
long long next_level_exp_of(long long level);

}  // namespace quorv::quorvan::progression
