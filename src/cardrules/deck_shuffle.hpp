#pragma once
// random.shuffle(deck) of the shared generator, without a Python-level loop when nothing of it
// is rebound: the same swaps from the same draws, the generator left exactly where
// random.shuffle leaves it.
#include <pybind11/pybind11.h>

namespace quorv::cardrules {

namespace py = pybind11;

void shuffle_deck(const py::object& deck);

// Notes the stock random.Random as it stands now; called when the module is imported.
void keep_stock_random();

}  // namespace quorv::cardrules
