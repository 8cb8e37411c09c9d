/*
 * Lets Python name the pattern of a play, test a lead, compare a response with a lead and find who
 * takes a trick. Each function converts its cards and the trump settings, then leaves the decision
 * to the rules. Naming a pattern and testing a lead accept None as a play without cards; the other
 * two pass their cards straight to the conversion.
 */
#include "cardrules/card_convert.hpp"
#include "cardrules/exports.hpp"
#include "cardrules/registration.hpp"
#include "core/rules/winner.hpp"

namespace quorv::cardrules {

namespace {

// A play that may be given as no value, which holds no cards.
Cards play_or_none(const py::handle& cards) { return cards.is_none() ? Cards() : cards_from_py(cards); }

py::str detect_pattern(const py::handle& cards, const py::handle& trump_suit, const py::handle& trump_rank) {
    std::string_view name = rules::pattern_name(rules::detect_pattern(play_or_none(cards), trump_rules(trump_suit, trump_rank)));
    // The length is passed along because a string_view need not end in a NUL.
    return py::str(name.data(), name.size());
}

bool is_valid_lead(const py::handle& cards, const py::handle& trump_suit, const py::handle& trump_rank) {
    return rules::is_valid_lead(play_or_none(cards), trump_rules(trump_suit, trump_rank));
}

bool is_exact_pattern_match(const std::string& lead_pattern, const py::handle& lead_cards,
                            const py::handle& response_cards, const py::handle& trump_suit,
                            const py::handle& trump_rank) {
    // The caller supplies the lead's pattern by name; it is parsed here and not detected again
    // from lead_cards.
    return rules::is_exact_pattern_match(rules::pattern_from_name(lead_pattern), cards_from_py(lead_cards),
                                         cards_from_py(response_cards), trump_rules(trump_suit, trump_rank));
}

py::object get_winner(const py::handle& trick, const py::handle& trump_suit, const py::handle& trump_rank) {
    // Filled in step with plays, so an index into one is valid for the other. If the second entry
    // wins, winning_play gives 1 and players[1] is returned.
    std::vector<py::object> players;
    std::vector<Cards> plays;
    for (py::handle entry : trick) {
        TrickEntry parts = trick_entry(entry);
        // The player id is kept as the Python object it came as, with its own reference, so the
        // caller gets that same object back whatever its type.
        players.push_back(py::reinterpret_borrow<py::object>(parts.player));
        plays.push_back(cards_from_py(parts.play));
    }
    std::size_t winner = rules::winning_play(plays, trump_rules(trump_suit, trump_rank));
    return players[winner];
}

}  // namespace

void register_patterns(py::module_& m) {
    def_public(m, "detect_pattern", &detect_pattern, py::arg("cards"), py::arg("trump_suit"), py::arg("trump_rank"),
               "The pattern name of a play.");
    def_public(m, "is_exact_pattern_match", &is_exact_pattern_match, py::arg("lead_pattern"), py::arg("lead_cards"),
               py::arg("response_cards"), py::arg("trump_suit"), py::arg("trump_rank"),
               "Whether the response has exactly the lead's structure, in the lead's suit or in trumps.");
    def_public(m, "is_valid_lead", &is_valid_lead, py::arg("cards"), py::arg("trump_suit"), py::arg("trump_rank"),
               "Whether the cards may be led.");
    def_public(m, "get_winner", &get_winner, py::arg("trick"), py::arg("trump_suit"), py::arg("trump_rank"),
               "The player id of the entry that takes the trick.");
}

}  // namespace quorv::cardrules
