/*
 * Gives Python the two steps of the bottom exchange, taking the bottom into a hand and choosing
 * what goes back. Both turn their arguments into compact cards and trump rules, let the core
 * decide and build new lists from the result, so the caller's lists are not changed.
 */
#include "cardrules/card_convert.hpp"
#include "cardrules/exports.hpp"
#include "cardrules/registration.hpp"
#include "core/rules/bottom.hpp"

namespace quorv::cardrules {

namespace {

// The second item is a new empty list on every call; callers such as simulate_round take the hand
// from index 0.
py::tuple pickup_bottom(const py::handle& current_hand, const py::handle& bottom_cards, const py::handle& trump_suit,
                        const py::handle& trump_rank) {
    Cards hand = rules::pickup_bottom(cards_from_py(current_hand), cards_from_py(bottom_cards),
                                      trump_rules(trump_suit, trump_rank));
    return py::make_tuple(cards_to_py(hand), py::list());
}

py::tuple discard_bottom(const py::handle& hand, const py::handle& trump_suit, const py::handle& trump_rank,
                         const py::handle& is_baguo, const py::handle& called_suit) {
    std::optional<rules::Suit> baguo_suit;
    // Any truthy value counts, not just True. A negative result means that the truth test itself
    // raised, and that exception is passed on.
    const int baguo = PyObject_IsTrue(is_baguo.ptr());
    if (baguo < 0) throw py::error_already_set();
    if (baguo == 1) {
        if (called_suit.is_none()) throw py::value_error("called_suit must be provided when is_baguo is True");
        std::optional<std::string_view> name = text_of(called_suit);
        // A value that is not a str and a text that names no plain suit both end in the ValueError
        // below. Without is_baguo, called_suit is not looked at.
        baguo_suit = name ? rules::plain_suit_from_text(*name) : std::nullopt;
        if (!baguo_suit) throw py::value_error("called_suit must be one of SUITS, not " + py::repr(called_suit).cast<std::string>());
    }
    rules::Discard discard = rules::discard_bottom(cards_from_py(hand), trump_rules(trump_suit, trump_rank), baguo_suit);
    return py::make_tuple(cards_to_py(discard.saved_hand), cards_to_py(discard.discarded));
}

}  // namespace

void register_bottom(py::module_& m) {
    def_public(m, "pickup_bottom", &pickup_bottom, py::arg("current_hand"), py::arg("bottom_cards"),
               py::arg("trump_suit") = py::none(), py::arg("trump_rank") = py::none(),
               "(hand, []): the hand with the bottom, in display order.");
    def_public(m, "discard_bottom", &discard_bottom, py::arg("hand"), py::arg("trump_suit") = py::none(),
               py::arg("trump_rank") = py::none(), py::arg("is_baguo") = false, py::arg("called_suit") = py::none(),
               "(saved_hand, discarded): the bot's choice of the 8 cards that go back to the bottom.");
}

}  // namespace quorv::cardrules
