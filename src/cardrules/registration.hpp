#pragma once
// One registration function per area of the module; the module definition calls them in
// the order the names are defined.
#include <pybind11/pybind11.h>

namespace quorv::cardrules {

namespace py = pybind11;

void register_card_model(py::module_& m);   // constants, logger, cards and trump judgements
void register_scoring(py::module_& m);      // trick points and round score
void register_pairs(py::module_& m);        // pairs, tractors and tractor cuts
void register_patterns(py::module_& m);     // pattern names, exact matching, trick winner
void register_follow(py::module_& m);       // follow matching and the flush lead check
void register_bottom(py::module_& m);       // bottom pickup and discard
void register_trump_call(py::module_& m);   // trump choice, partners and counter-calls

}  // namespace quorv::cardrules
