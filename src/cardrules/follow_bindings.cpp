/*
 * Turns Python hands, leads and trump settings into card values, runs the follow search and the
 * flush-lead check on them, and packs the verdicts into Python tuples. Both functions pass a log
 * sink to the rules. The follow search runs with the GIL released, so its arguments are fully
 * converted beforehand and its result is turned into Python objects afterwards.
 */
#include "cardrules/card_convert.hpp"
#include "cardrules/exports.hpp"
#include "cardrules/registration.hpp"
#include "core/rules/flush_check.hpp"
#include "core/rules/follow.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::cardrules {

namespace {

py::tuple find_matching_pattern(const py::handle& hand, const py::handle& lead_cards, const py::handle& trump_suit,
                                const py::handle& trump_rank) {
    const Cards held = cards_from_py(hand);
    const Cards lead = cards_from_py(lead_cards);
    const rules::TrumpRules rules = trump_rules(trump_suit, trump_rank);
    toolkit::PythonLogSink log;
    rules::FollowMatch match;
    {
        // Enumerating the choices can take long; the log sink takes the GIL for its line.
        toolkit::ReleasedGil release;
        // Only C++ values are used in this block; no Python object may be read or built until
        // release goes out of scope.
        match = rules::find_matching_pattern(held, lead, rules, log);
    }
    py::object tag = py::none();
    // The second item depends on the tag: with None or "enough" it is the matched flag, with
    // "shorter" it is replaced by a count, as in ("shorter", 3, candidates).
    py::object second = py::bool_(match.matched);
    if (match.tag == rules::FollowTag::Enough) tag = py::str("enough");
    if (match.tag == rules::FollowTag::Shorter) {
        tag = py::str("shorter");
        second = py::int_(match.count);
    }
    return py::make_tuple(tag, second, cards_to_py(match.candidates));
}

// A plain substring test, so one pattern text can name several units: "singles and pairs" sets two
// flags, and a text with none of the words sets none.
bool names(const std::string& pattern, const char* word) { return pattern.find(word) != std::string::npos; }

py::tuple is_valid_flush_lead(const std::string& flush_pattern, const py::handle& lead_cards,
                              const py::handle& player_id, const py::handle& hands, const py::handle& trump_suit,
                              const py::handle& trump_rank) {
    const Cards lead = cards_from_py(lead_cards);
    std::optional<int> leader_seat;
    std::array<Cards, 4> seat_hands;
    for (int seat = 0; seat < 4; ++seat) {
        py::int_ key(seat);
        // Python equality picks the leader's seat, and that seat's hand is not looked up in hands,
        // so its entry may be missing. An id equal to none of 0 to 3 leaves leader_seat empty, and
        // then all four hands are read.
        if (key.equal(player_id)) leader_seat = seat;
        else seat_hands[static_cast<std::size_t>(seat)] = cards_from_py(hands[key]);
    }
    const rules::FlushUnits units{names(flush_pattern, "singles"), names(flush_pattern, "pairs"),
                                  names(flush_pattern, "tractors")};
    toolkit::PythonLogSink log;
    rules::FlushVerdict verdict =
        rules::check_flush_lead(units, lead, leader_seat, seat_hands, trump_rules(trump_suit, trump_rank), log);
    std::string_view status = rules::flush_status_name(verdict.status);
    // On success the caller gets back the very object it passed as lead_cards; any other status
    // returns a new list built from the verdict's cards.
    py::object cards = verdict.status == rules::FlushStatus::Success ? py::reinterpret_borrow<py::object>(lead_cards)
                                                                     : py::object(cards_to_py(verdict.cards));
    return py::make_tuple(cards, py::str(status.data(), status.size()));
}

}  // namespace

void register_follow(py::module_& m) {
    def_public(m, "find_matching_pattern", &find_matching_pattern, py::arg("hand"), py::arg("lead_cards"),
               py::arg("trump_suit"), py::arg("trump_rank"),
               "(tag, matched or count, candidates): the cards of the hand that can answer the lead.");
    def_public(m, "is_valid_flush_lead", &is_valid_flush_lead, py::arg("flush_pattern"), py::arg("lead_cards"),
               py::arg("player_id"), py::arg("hands"), py::arg("trump_suit"), py::arg("trump_rank"),
               "(cards, status): whether the flush stands against the other hands.");
}

}  // namespace quorv::cardrules
