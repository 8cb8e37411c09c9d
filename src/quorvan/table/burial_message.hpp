#pragma once
// The message line while the person picks the eight cards to bury.
#include <pybind11/pybind11.h>

#include <vector>

#include "core/table/card_multiset.hpp"

namespace quorv::quorvan::table {

namespace py = pybind11;

// The live count of the selected cards, or the Assign button's refusal. The refusal is taken
// out of GameScreen.assign_bottom_msg when it appears, so each press leaves it afresh, and is
// shown until the selected cards change; then the count returns and follows the selection.
class BurialMessage {
public:
    // The text for the message line now, for the person's seat `human`.
    py::object text(const py::object& human);

private:
    py::object refusal_ = py::none();
    std::vector<quorv::table::CardKey> refused_cards_;
};

}  // namespace quorv::quorvan::table
