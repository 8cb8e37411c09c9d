#include "quorvan/online/round_marks.hpp"

#include <algorithm>

#include "quorvan/module_state.hpp"
#include "quorvan/online/online_steps.hpp"

namespace quorv::quorvan::online {

namespace {

// The phase the table event `event` shows the round in, or none for an event of no phase.
std::optional<Phase> phase_shown(const std::string& event) {
    if (event == "deal.finished") return Phase::bottom;
    if (event == "card.bottom" || event == "anti_call.waiting") return Phase::counter_calls;
    if (event == "anti_call.called") return Phase::counter_bottom;
    if (event == "anti_call.none" || event == "called_card.reveal" || event == "trick.started" ||
        event == "card.played") {
        return Phase::tricks;
    }
    return std::nullopt;
}

std::string text_of(const py::handle& value) { return py::str(value).cast<std::string>(); }

bool is_own_seat(const py::handle& seat) {
    return py::reinterpret_borrow<py::object>(seat).equal(global("my_seat_no"));
}

bool is_pair(const py::handle& entry) {
    return (py::isinstance<py::list>(entry) || py::isinstance<py::tuple>(entry)) && py::len(entry) == 2;
}

Reason once(RoundMarks& marks, const std::string& key, const std::string& what) {
    if (!marks.taken.insert(key).second) return what + " was taken already";
    return std::nullopt;
}

// -- the user's turns to play --------------------------------------------------------------

// True when the trick so far already holds a play of the user's seat.
bool trick_holds_own_play(const py::object& trick) {
    if (!py::isinstance<py::list>(trick)) return false;
    for (py::handle entry : trick) {
        if ((py::isinstance<py::list>(entry) || py::isinstance<py::tuple>(entry)) && py::len(entry) > 0 &&
            is_own_seat(py::reinterpret_borrow<py::sequence>(entry)[0])) {
            return true;
        }
    }
    return false;
}

// True when the trick a turn gives begins with the plays the table announced in it.
bool trick_begins_with(const py::object& trick, const std::vector<Play>& plays) {
    if (!py::isinstance<py::list>(trick) || py::len(trick) < plays.size()) return plays.empty();
    py::list entries = trick;
    for (std::size_t i = 0; i < plays.size(); ++i) {
        if (!is_pair(entries[i])) return false;
        py::sequence entry = entries[i];
        auto cards = cards_of(entry[1]);
        if (text_of(entry[0]) != plays[i].seat || !cards || *cards != plays[i].cards) return false;
    }
    return true;
}

// The user's hand a turn gives: its entry of the seats' hands, or none when it gives none.
std::optional<Cards> own_hand_of(const py::object& data) {
    py::object hands = field(data, "saved_hands");
    py::object seat = global("my_seat_no");
    if (!py::isinstance<py::list>(hands) || !py::isinstance<py::int_>(seat)) return std::nullopt;
    const auto index = seat.cast<long long>();
    if (index < 0 || index >= static_cast<long long>(py::len(hands))) return std::nullopt;
    return cards_of(py::list(hands)[static_cast<std::size_t>(index)]);
}

Reason turn_to_play(RoundMarks& marks, const py::object& data) {
    py::object trick = field(data, "trick");
    if (trick_holds_own_play(trick)) return std::string("its trick holds the user's play already");
    const auto own = own_hand_of(data);
    if (marks.turns > 0 && own && *own == marks.turn_hand) {
        const std::string last = std::to_string(marks.turn_trick);
        if (marks.tricks_played.count(marks.turn_trick) != 0) {
            return "the user's play in trick " + last + " was announced already";
        }
        return "the turn to play trick " + last + " was taken already";
    }
    if (own && marks.hand && !holds(*marks.hand, *own)) {
        return std::string("its hand holds cards the round did not leave in the user's hand");
    }
    // The turn is of the trick the table shows, unless the user played in it already: then
    // of the next one, whose start the table socket has still to bring.
    const long long shown = std::max(marks.trick, 1LL);
    long long turn_trick = marks.tricks_played.count(shown) != 0 ? shown + 1 : shown;
    if (marks.turns > 0) turn_trick = std::max(turn_trick, marks.turn_trick + 1);
    if (turn_trick == shown && !trick_begins_with(trick, marks.plays)) {
        return std::string("its trick is not the trick the table shows");
    }
    ++marks.turns;
    marks.turn_trick = turn_trick;
    if (own) {
        marks.turn_hand = *own;
        marks.hand = *own;
    }
    return std::nullopt;
}

// -- the bottom and the counter-calls --------------------------------------------------------

// A turn of `phase`, refused with `over` once the table has gone past it.
Reason in_phase(const RoundMarks& marks, Phase phase, const char* over) {
    if (marks.phase > phase) return std::string(over);
    return std::nullopt;
}

Reason bottom_turn(RoundMarks& marks, Phase phase, const char* over, const char* key, const char* what) {
    if (Reason refused = in_phase(marks, phase, over)) return refused;
    if (Reason refused = once(marks, key, what)) return refused;
    ++marks.bury_turns;
    return std::nullopt;
}

// The hand an event gives the user, kept as the hand the round showed.
void note_hand(RoundMarks& marks, const py::object& data) {
    auto hand = cards_of(field(data, "hand"));
    if (hand && !hand->empty()) marks.hand = std::move(hand);
}

Reason hand_rule(const std::string& event, RoundMarks& marks) {
    if (event == "card.dealt") {
        if (marks.deal_finished) return std::string("the deal has finished");
        return std::nullopt;
    }
    if (event == "deal.finished") {
        if (Reason refused = once(marks, event, "the finished deal")) return refused;
        marks.deal_finished = true;
        return std::nullopt;
    }
    if (event == "card.bottom") {
        return bottom_turn(marks, Phase::bottom, "the bottom is down already", "bottom", "the bottom turn");
    }
    if (event == "anti_call.called") {
        return bottom_turn(marks, Phase::counter_bottom, "the tricks have begun", "counter-call bottom",
                           "the counter-caller's bottom turn");
    }
    if (event == "bottom.timeout") {
        if (marks.timeouts >= marks.bury_turns) return std::string("no bottom turn is open");
        ++marks.timeouts;
    }
    return std::nullopt;
}

// -- the table's plays -----------------------------------------------------------------------

Reason play_announced(RoundMarks& marks, const py::object& data) {
    marks.trick = std::max(marks.trick, 1LL);  // a play before any trick's start is of the first
    py::object player = field(data, "player");
    const std::string trick = std::to_string(marks.trick);
    if (Reason refused = once(marks, "played " + trick + " by " + text_of(player), "the play in trick " + trick)) {
        return refused;
    }
    const Cards cards = cards_of(field(data, "played_cards")).value_or(Cards{});
    marks.plays.push_back(Play{text_of(player), cards});
    if (!is_own_seat(player)) return std::nullopt;
    marks.tricks_played.insert(marks.trick);
    // A turn of a later trick already gave the hand without this play.
    marks.own_play_in_hand = marks.turns == 0 || marks.turn_trick <= marks.trick;
    if (marks.own_play_in_hand && marks.hand) take_out(*marks.hand, cards);
    return std::nullopt;
}

}  // namespace

Reason private_rule(const std::string& event, RoundMarks& marks, const py::object& data) {
    if (event == "round.result") {
        if (Reason refused = once(marks, event, "the round's result")) return refused;
        marks.result_counted = true;
        return std::nullopt;
    }
    if (marks.ended || marks.result_counted) return std::string("its round has ended");
    if (event == "anti_call.calling") {
        if (Reason refused = in_phase(marks, Phase::counter_calls, "the counter-calls are over")) return refused;
        return once(marks, event, "the counter-call offer");
    }
    if (event == "card.play") return turn_to_play(marks, data);
    if (Reason refused = hand_rule(event, marks)) return refused;
    note_hand(marks, data);
    return std::nullopt;
}

Reason table_rule(const std::string& event, RoundMarks& marks, const py::object& data) {
    if (marks.ended) return std::string("its round has ended");
    if (event == "round.ended") {
        marks.ended = true;
        return std::nullopt;
    }
    if (event == "trick.started") {
        if (marks.trick >= 1 && marks.plays.empty()) return std::string("its trick was started already");
        ++marks.trick;
        marks.plays.clear();
    }
    if (event == "card.played") {
        if (Reason refused = play_announced(marks, data)) return refused;
    }
    if (event == "called_card.reveal" || event == "trick.started" || event == "card.played") marks.trump_shown = true;
    if (event == "card.bottom" && marks.phase >= Phase::counter_calls) {
        return std::string("the bottom was shown put down already");
    }
    if (auto phase = phase_shown(event)) marks.phase = std::max(marks.phase, *phase);
    return std::nullopt;
}

}  // namespace quorv::quorvan::online
