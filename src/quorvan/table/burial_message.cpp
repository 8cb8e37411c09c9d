/*
 * Works out the message line on each call from the selected cards and the refusal held between
 * calls. A fresh refusal is stored together with the selection it was made for, and a later call
 * with a different selection drops it.
 */
#include "quorvan/table/burial_message.hpp"

#include <algorithm>

#include "quorvan/module_state.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_texts.hpp"

namespace quorv::quorvan::table {

namespace {

std::vector<quorv::table::CardKey> selected_cards(const py::object& human) {
    py::list cards;
    for (py::handle button : human.attr("selected_cards")) cards.append(button.attr("card"));
    auto keys = card_keys(cards);
    // Sorted so that picking the same cards in another order does not count as a change.
    std::ranges::sort(keys);
    return keys;
}

}  // namespace

py::object BurialMessage::text(const py::object& human) {
    const auto selected = selected_cards(human);
    py::object refusal = screen_attr("assign_bottom_msg");
    if (py::len(refusal) > 0) {
        refusal_ = refusal;
        refused_cards_ = selected;
        set_screen_attr("assign_bottom_msg", py::str(""));
    } else if (!refusal_.is_none() && selected != refused_cards_) {
        refusal_ = py::none();
    }
    if (!refusal_.is_none()) return refusal_;
    return localized(kSelectedBefore) + py::str(py::int_(selected.size())) + localized(kSelectedAfter);
}

}  // namespace quorv::quorvan::table
