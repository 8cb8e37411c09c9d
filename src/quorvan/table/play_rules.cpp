/*
 * Decides whether cards may lead or follow, and answers with the global name of a refusal message
 * or nullptr. The card knowledge comes from Python rules reached through PlayRules, which adds
 * trump suit and rank to each call, while the comparisons here work on card keys by copies. A
 * follow passes the count test first, then the duties of a flush lead if there is one, then the
 * answer of find_matching_pattern. The first refusal met ends the check, so the order of tests
 * decides which message is shown.
 */
#include "quorvan/table/play_rules.hpp"

#include <algorithm>
#include <vector>

#include "quorvan/table/table_access.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::table {

namespace {

using quorv::table::CardKey;
using quorv::table::both_copies;
using quorv::table::holds_all;

// selected ⊇ pool's cards / pool ⊇ selected, both by copies.
bool holds(const py::handle& pool, const py::handle& wanted) { return holds_all(card_keys(pool), card_keys(wanted)); }

// Both copies of each pair-card listed (by one entry each) in `pair_cards`.
std::vector<CardKey> pair_copies(const py::handle& pair_cards) { return both_copies(card_keys(pair_cards)); }

// What a flush lead obliges: the suit's cards, its runs and its pairs.
const char* check_flush_follow(const PlayRules& rules, const py::object& hand, const py::list& selected,
                               const py::object& lead_cards, const py::object& lead_suit, std::size_t required) {
    py::tuple lead_units = rules("get_pairs_tractors", lead_cards);
    py::object lead_pairs = lead_units[0];
    py::object lead_tractors = lead_units[1];
    py::object same_suit = rules("get_cards_of_suit", hand, lead_suit);
    // With no card of the led suit, the flush asks nothing here, and check_follow goes on to its
    // general matching.
    if (py::len(same_suit) == 0) return nullptr;
    // A hand too short for a choice must give up the whole suit: against a four-card lead, three
    // cards of it must all be among the selected, and this test leaves the fourth open.
    if (py::len(same_suit) <= required) return holds(selected, same_suit) ? nullptr : "play_message_5";
    if (!holds(same_suit, selected)) return "play_message_5";
    py::tuple response_units = rules("get_pairs_tractors", same_suit);
    py::object response_pairs = response_units[0];
    if (py::len(lead_tractors) > 0) {
        py::object segments = global("find_tractor_follow_response")(lead_tractors, response_units[1]);
        py::list run_cards;
        for (py::handle segment : segments) {
            for (py::handle pair_card : segment) run_cards.append(pair_card);
        }
        // Each entry of a segment stands for a pair, so a run of two entries demands four cards.
        if (!run_cards.empty() && !holds_all(card_keys(selected), pair_copies(run_cards))) return "play_message_4";
    }
    // With no more pairs than the lead has, the hand has no choice among them: one pair against
    // two led must be played, both copies.
    if (py::len(response_pairs) <= py::len(lead_pairs)) {
        return holds_all(card_keys(selected), pair_copies(response_pairs)) ? nullptr : "play_message_4";
    }
    // With pairs to spare only their number counts: holding three against two led, any two will
    // do.
    return py::len(rules("get_pairs", selected)) < py::len(lead_pairs) ? "play_message_4" : nullptr;
}

// A tractor lead the hand cannot answer with a run of its own.
const char* check_broken_tractor_follow(const PlayRules& rules, const py::list& selected, const py::object& candidate,
                                        std::size_t required) {
    py::object possible_pairs = rules("get_pairs", candidate);
    toolkit::log_debug("Possible pairs: %s, required count: %s", possible_pairs, required);
    const auto selected_keys = card_keys(selected);
    // Enough pairs to fill the play: for a four-card lead, two pairs give 2 * 2 >= 4, so each
    // selected card must come from the pairs.
    if (2 * py::len(possible_pairs) >= required) {
        return holds_all(pair_copies(possible_pairs), selected_keys) ? nullptr : "play_message_4";
    }
    if (py::len(possible_pairs) > 0) {
        const auto selected_pairs = card_keys(rules("get_pairs", selected));
        // Too few pairs to fill the play: with one pair against four cards, the selection must
        // contain exactly one pair, and its other two cards are checked as singles below.
        if (selected_pairs.size() != py::len(possible_pairs)) return "play_message_4";
        std::vector<CardKey> singles;
        for (const CardKey& card : selected_keys) {
            if (std::find(selected_pairs.begin(), selected_pairs.end(), card) == selected_pairs.end()) {
                singles.push_back(card);
            }
        }
        return holds_all(card_keys(candidate), singles) ? nullptr : "play_message_5";
    }
    return holds(candidate, selected) ? nullptr : "play_message_5";
}

const char* check_follow(const PlayRules& rules, const py::object& hand, const py::list& selected,
                         const py::object& trick) {
    py::tuple lead = py::tuple(trick[py::int_(0)]);
    py::object lead_cards = lead[1];
    py::object lead_pattern = rules("detect_pattern", lead_cards);
    py::object lead_suit = rules("get_card_suit", lead_cards[py::int_(0)]);
    const std::size_t required = py::len(lead_cards);
    toolkit::log_debug("Lead player: %s, lead cards: %s, lead suit: %s, lead pattern: %s", lead[0], lead_cards,
                       lead_suit, lead_pattern);
    // This must come first, since the tests of the form "candidate holds selected" would also
    // accept a selection that is too small.
    if (py::len(selected) != required) return "play_message_3";
    // Passing the flush duties is not the end: the matching below applies to a flush lead as well.
    if (is_flush(lead_pattern)) {
        if (const char* refusal = check_flush_follow(rules, hand, selected, lead_cards, lead_suit, required)) {
            return refusal;
        }
    }
    // The second value is read by the first: under "enough" it is a truth value, under "shorter" a
    // number of cards, so it may be cast only inside that branch.
    py::tuple matching = rules("find_matching_pattern", hand, lead_cards);
    py::object matched_suit = matching[0];
    py::object matched_pattern = matching[1];
    py::object candidate = matching[2];
    toolkit::log_debug("matched_suit: %s, matched_pattern: %s, candidate: %s", matched_suit, matched_pattern,
                       candidate);
    if (matched_suit.equal(py::str("enough"))) {
        if (py::bool_(matched_pattern)) {
            if (!py::bool_(rules("is_exact_pattern_match", lead_pattern, lead_cards, selected))) {
                return "play_message_4";
            }
            return holds(candidate, selected) ? nullptr : "play_message_5";
        }
        if (lead_pattern.equal(py::str("tractor"))) {
            return check_broken_tractor_follow(rules, selected, candidate, required);
        }
        return holds(candidate, selected) ? nullptr : "play_message_5";
    }
    if (matched_suit.equal(py::str("shorter"))) {
        const auto count = matched_pattern.cast<py::ssize_t>();
        const auto length = static_cast<py::ssize_t>(py::len(candidate));
        // The last `count` cards of the candidate are compulsory: length 5 and count 2 give the
        // slice from 3 to 5. The max keeps a count above the length from giving a negative start,
        // which Python would count from the end.
        py::list must_play = candidate[py::slice(std::max<py::ssize_t>(0, length - count), length, 1)];
        toolkit::log_debug("Must played cards: %s, selected: %s", must_play, selected);
        const bool all_must_played = holds(selected, must_play);
        const bool all_from_candidate = holds(candidate, selected);
        return all_must_played && all_from_candidate ? nullptr : "play_message_5";
    }
    return nullptr;
}

}  // namespace

// The prefix decides, so a longer pattern name beginning with "flush" counts too; None becomes
// "None" and does not.
bool is_flush(const py::object& pattern) { return py::str(pattern).attr("startswith")("flush").cast<bool>(); }

const char* PlayRules::lead_refusal(const py::list& cards) const {
    return py::bool_((*this)("is_valid_lead", cards)) ? nullptr : "play_message_2";
}

const char* PlayRules::follow_refusal(const py::object& hand, const py::list& cards, const py::object& trick) const {
    return check_follow(*this, hand, cards, trick);
}

}  // namespace quorv::quorvan::table
