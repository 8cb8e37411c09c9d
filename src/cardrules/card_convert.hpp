#pragma once
// Cards at the edge: (rank, suit) tuples of str in Python, compact values inside.
#include <pybind11/pybind11.h>

#include <span>

#include "core/rules/trump.hpp"

namespace quorv::cardrules {

namespace py = pybind11;
using rules::Card;
using rules::Cards;

// Builds the one tuple object per card that every result reuses. Called once at import.
void init_card_objects();

// A card given as a tuple or a list of two texts; ValueError for anything else.
Card card_from_py(py::handle value);
std::optional<Card> parse_card(py::handle value);
// The points of a card, read from its first element (a rank outside the ranks scores 0).
int card_points(py::handle card);
// The cards of any sequence of cards.
Cards cards_from_py(py::handle sequence);
// The same, refusing anything but a list with a TypeError that names the argument.
Cards cards_from_list(py::handle value, const char* argument);
// TypeError naming the argument unless `value` is a list.
void require_list(py::handle value, const char* argument);

// The shared tuple of a card (a new reference).
py::object card_to_py(Card card);
py::list cards_to_py(std::span<const Card> cards);

// An entry (player id, play) of a trick; ValueError for an entry of another shape.
struct TrickEntry {
    py::handle player;
    py::handle play;
};
TrickEntry trick_entry(py::handle entry);

// The trump settings of a call: any value that is neither a suit nor a joker code leaves no
// trump suit on the trump scale; a trump rank that is not a rank leaves no rank.
rules::TrumpSettings trump_from_py(py::handle trump_suit, py::handle trump_rank);
inline rules::TrumpRules trump_rules(py::handle trump_suit, py::handle trump_rank) {
    return rules::TrumpRules(trump_from_py(trump_suit, trump_rank));
}

inline py::str text_to_py(std::string_view text) { return py::str(text.data(), text.size()); }
// A new list of the suit texts in their order.
py::list suits_to_py();

// The text of a str, or nothing for any other value.
std::optional<std::string_view> text_of(py::handle value);

}  // namespace quorv::cardrules
