/*
 * Publishes the card model to Python: the constants, the deck and the questions asked about single
 * cards. Each trump-dependent function converts its arguments, builds trump rules for that one
 * call, asks the core and converts the answer back, so no trump setting is remembered between
 * calls. The published lists are copies for callers; the functions here work from the core's own
 * tables.
 */
#include <pybind11/stl.h>

#include "cardrules/card_convert.hpp"
#include "cardrules/exports.hpp"
#include "cardrules/registration.hpp"
#include "core/rules/trump_call.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::cardrules {

namespace {

py::list texts(std::initializer_list<std::string_view> values) {
    py::list list;
    for (std::string_view value : values) list.append(py::str(value.data(), value.size()));
    return list;
}

void register_constants(py::module_& m) {
    py::list ranks;
    // Relies on the plain ranks being numbered from 0 without gaps; the jokers are published
    // separately in JOKERS.
    for (int rank = 0; rank < rules::kPlainRankCount; ++rank) ranks.append(text_to_py(rules::rank_text(static_cast<rules::Rank>(rank))));
    set_public(m, "RANKS", ranks);
    set_public(m, "SUITS", suits_to_py());
    set_public(m, "JOKERS", texts({"BJ", "RJ"}));
    set_public(m, "LEAD_RANK", text_to_py(rules::rank_text(rules::kLeadRank)));
    set_public(m, "POINT_CARDS", texts({"K", "10"}));
    py::dict strengths;
    for (rules::CallSuit suit : rules::kCallSuits) strengths[text_to_py(rules::call_suit_text(suit))] = rules::call_strength(suit);
    set_public(m, "ANTI_CALL_SUIT_VALUE", strengths);
    py::module_ typing = py::module_::import("typing");
    // Taking the type of a str instance yields the class str, so this builds typing.Tuple[str,
    // str], which Play then wraps in List.
    py::object card_type = typing.attr("Tuple")[py::make_tuple(py::type::of(py::str()), py::type::of(py::str()))];
    set_public(m, "Card", card_type);
    set_public(m, "Play", typing.attr("List")[card_type]);
    set_public(m, "logger", toolkit::python_logger());
}

// Only list elements are converted; anything else passes through unchanged and unchecked. A list
// that names a card becomes its shared tuple, and any other list a plain tuple of its items: ["x",
// 1, 2] gives ("x", 1, 2). Nothing is rejected as not being a card.
py::list freeze_cards(const py::handle& cards) {
    py::list frozen;
    for (py::handle card : cards) {
        if (!PyList_Check(card.ptr())) {
            frozen.append(card);
            continue;
        }
        std::optional<Card> parsed = parse_card(card);
        frozen.append(parsed ? card_to_py(*parsed) : py::object(py::tuple(py::reinterpret_borrow<py::list>(card))));
    }
    return frozen;
}

}  // namespace

void register_card_model(py::module_& m) {
    register_constants(m);
    def_public(m, "create_deck", [](int num_decks) { return cards_to_py(rules::create_deck(num_decks)); },
               py::arg("num_decks") = 2, "The unshuffled deck of num_decks decks.");
    def_public(m, "card_value",
               [](py::handle card, py::handle trump_suit, py::handle trump_rank) {
                   return trump_rules(trump_suit, trump_rank).value(card_from_py(card));
               },
               py::arg("card"), py::arg("trump_suit"), py::arg("trump_rank"), "The card's strength.");
    // Bound straight to card_points, so unlike its neighbours it accepts a card whose suit is
    // unknown.
    def_public(m, "point_value", &card_points, py::arg("card"), "The card's points: 0, 5 or 10.");
    def_public(m, "is_trump",
               [](py::handle card, py::handle trump_suit, py::handle trump_rank) {
                   return trump_rules(trump_suit, trump_rank).is_trump(card_from_py(card));
               },
               py::arg("card"), py::arg("trump_suit"), py::arg("trump_rank"), "Whether the card is a trump.");
    def_public(m, "get_card_suit",
               [](py::handle card, py::handle trump_suit, py::handle trump_rank) {
                   return text_to_py(rules::effective_suit_text(trump_rules(trump_suit, trump_rank).effective_suit(card_from_py(card))));
               },
               py::arg("card"), py::arg("trump_suit"), py::arg("trump_rank"),
               "The card's effective suit: \"TRUMP\" or its own suit.");
    def_public(m, "get_cards_of_suit",
               [](py::handle cards, py::handle suit, py::handle trump_suit, py::handle trump_rank) {
                   // The cards are converted before the suit is examined, so a bad card raises
                   // ValueError even when the suit would give an empty result.
                   Cards given = cards_from_py(cards);
                   rules::TrumpRules rules = trump_rules(trump_suit, trump_rank);
                   std::optional<std::string_view> name = text_of(suit);
                   // Asking for the trump suit by its own name means all trumps, the same as
                   // "TRUMP". The comparison is Python equality, so None for both suit and
                   // trump_suit also selects the trumps.
                   if ((name && *name == "TRUMP") || suit.equal(trump_suit)) {
                       return cards_to_py(rules.cards_of_suit(given, rules::EffectiveSuit::Trump));
                   }
                   std::optional<rules::Suit> plain = name ? rules::plain_suit_from_text(*name) : std::nullopt;
                   // An unknown suit is no error here: it has no cards.
                   if (!plain) return py::list();
                   // Selection goes by effective suit, so a card printed with this suit that
                   // counts as a trump is left out.
                   return cards_to_py(rules.cards_of_suit(given, rules::plain_effective_suit(*plain)));
               },
               py::arg("cards"), py::arg("suit"), py::arg("trump_suit"), py::arg("trump_rank"),
               "The cards of one effective suit, strongest first.");
    // Python compares the three parts in order, a later one deciding only when the earlier ones
    // tie. play_game binds trump_suit and trump_rank by keyword, so these argument names must
    // stay.
    def_public(m, "card_sort_key",
               [](py::handle card, py::handle trump_suit, py::handle trump_rank) {
                   rules::SortKey key = trump_rules(trump_suit, trump_rank).sort_key(card_from_py(card));
                   return py::make_tuple(key.first, key.second, key.third);
               },
               py::arg("card"), py::arg("trump_suit"), py::arg("trump_rank"), "The display-order sort key.");
    def_public(m, "freeze_cards", &freeze_cards, py::arg("cards"), "The cards, each in (rank, suit) form.");
}

}  // namespace quorv::cardrules
