#include "quorvan/online/event_entrance.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "quorvan/module_state.hpp"
#include "quorvan/online/online_steps.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::online {

namespace {

using Reason = std::optional<std::string>;

// The phases of a round as its table events show them, in their order. A turn of a phase the
// table has gone past is over.
enum class Phase {
    deal,            // the cards are dealt
    bottom,          // the host buries the bottom
    counter_calls,   // the bottom is down: the others may counter-call
    counter_bottom,  // a counter-caller buries the bottom again
    tricks,          // the counter-calls are over, the tricks begin
};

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

// What the table shows of its current round: the events taken once, the turns opened and
// what ended them.
struct RoundMarks {
    long long round = 0;  // 0 before the table showed any round
    bool dealt = false;   // its "deal.started" was taken
    bool joined_midway = false;  // a table event of it other than its start came before its deal
    bool ended = false;   // its "round.ended" was taken
    bool result_counted = false;  // its "round.result" was taken: no turn of the user's follows
    bool deal_finished = false;  // the user's hand of the finished deal was taken
    Phase phase = Phase::deal;   // the latest phase the table showed
    long long latest_trick = 0;  // the highest trick a play or a turn named
    int bury_turns = 0;          // bottom turns opened (the host's, a counter-caller's)
    int timeouts = 0;            // bottom turns the server closed by burying for the user
    std::set<std::string> taken;           // events and turns taken once
    std::set<long long> tricks_played;     // tricks the user's play was announced in
};

struct TableView {
    py::object socket = py::none();  // the table socket this view belongs to (kept until the next one)
    std::uint64_t visit = 0;         // the number of the visit: one per view made
    RoundMarks marks;
    bool end_told = false;
};

TableView& stored_view() {
    static auto* view = new TableView();  // never destroyed: it holds a Python object
    return *view;
}

// The view of the table socket held now; a fresh one for a socket it did not belong to.
TableView& view() {
    static std::uint64_t visits = 0;
    TableView& view = stored_view();
    py::object socket = global("table_ws");
    if (!view.socket.is(socket)) {
        view = TableView();
        view.socket = socket;
        view.visit = ++visits;
    }
    return view;
}

// payload[key] when it is a whole number from 1 (not a truth value, not beyond 64 bits).
std::optional<long long> count_field(const py::object& data, const char* key) {
    py::object value = field(data, key);
    if (!py::isinstance<py::int_>(value) || py::isinstance<py::bool_>(value)) return std::nullopt;
    int overflow = 0;
    const long long count = PyLong_AsLongLongAndOverflow(value.ptr(), &overflow);
    if (overflow != 0 || count < 1) return std::nullopt;
    return count;
}

std::string text_of(const py::handle& value) { return py::str(value).cast<std::string>(); }

bool is_own_seat(const py::handle& seat) { return py::reinterpret_borrow<py::object>(seat).equal(global("my_seat_no")); }

Reason once(RoundMarks& marks, const std::string& key, const char* what) {
    if (!marks.taken.insert(key).second) return std::string(what) + " was taken already";
    return std::nullopt;
}

// -- the private events' turns ---------------------------------------------------------

// True when the trick so far already holds a play of the user's seat.
bool trick_holds_own_play(const py::object& trick) {
    if (!py::isinstance<py::list>(trick)) return false;
    for (py::handle entry : trick) {
        if ((py::isinstance<py::list>(entry) || py::isinstance<py::tuple>(entry)) && py::len(entry) > 0 &&
            is_own_seat(py::reinterpret_borrow<py::object>(entry)[py::int_(0)])) {
            return true;
        }
    }
    return false;
}

Reason turn_to_play(RoundMarks& marks, const py::object& data) {
    auto trick_no = count_field(data, "trick_no");
    if (!trick_no) return std::string("it names no trick");
    const std::string trick = std::to_string(*trick_no);
    if (marks.tricks_played.count(*trick_no) != 0) return "the user's play in trick " + trick + " was announced already";
    if (*trick_no < marks.latest_trick) {
        return "trick " + trick + " is over, the table is at trick " + std::to_string(marks.latest_trick);
    }
    if (trick_holds_own_play(field(data, "trick"))) return "its trick holds the user's play already";
    if (Reason refused = once(marks, "play " + trick, ("the turn to play trick " + trick).c_str())) return refused;
    marks.latest_trick = *trick_no;
    return std::nullopt;
}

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

// The user's dealt cards may come before the table's "deal.started" (the two sockets do not
// keep each other's order), unless the table showed the round going on without its deal. Every
// other private event needs its round's deal shown at this table: the server plays a seat on
// after its user left, and tells the seat that round's events again once the user is back.
Reason deal_shown(const std::string& event, const RoundMarks& marks) {
    if (marks.dealt || (event == "card.dealt" && !marks.joined_midway)) return std::nullopt;
    return std::string("the table did not show its round's deal");
}

Reason private_rule(const char* name, RoundMarks& marks, const py::object& data) {
    const std::string event = name;
    if (Reason refused = deal_shown(event, marks)) return refused;
    if (event == "round.result") {
        if (Reason refused = once(marks, event, "the round's result")) return refused;
        marks.result_counted = true;
        return std::nullopt;
    }
    if (marks.ended || marks.result_counted) return std::string("its round has ended");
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
        return std::nullopt;
    }
    if (event == "anti_call.calling") {
        if (Reason refused = in_phase(marks, Phase::counter_calls, "the counter-calls are over")) return refused;
        return once(marks, event, "the counter-call offer");
    }
    if (event == "card.play") return turn_to_play(marks, data);
    return std::nullopt;
}

// -- the table's events -------------------------------------------------------------------

Reason play_announced(RoundMarks& marks, const py::object& data) {
    auto trick_no = count_field(data, "trick_no");
    if (!trick_no) return std::string("it names no trick");
    py::object player = field(data, "player");
    const std::string trick = std::to_string(*trick_no);
    if (Reason refused = once(marks, "played " + trick + " by " + text_of(player), ("the play in trick " + trick).c_str())) {
        return refused;
    }
    if (is_own_seat(player)) marks.tricks_played.insert(*trick_no);
    marks.latest_trick = std::max(marks.latest_trick, *trick_no);
    return std::nullopt;
}

Reason table_rule(const std::string& event, RoundMarks& marks, const py::object& data) {
    if (event == "deal.started") {
        if (marks.dealt) return std::string("its round was dealt already");
        marks.dealt = true;
        return std::nullopt;
    }
    if (marks.ended) return std::string("its round has ended");
    if (!marks.dealt && event != "table.started") marks.joined_midway = true;
    if (event == "round.ended") {
        marks.ended = true;
        return std::nullopt;
    }
    if (event == "card.played") {
        if (Reason refused = play_announced(marks, data)) return refused;
    }
    if (event == "card.bottom" && marks.phase >= Phase::counter_calls) {
        return std::string("the bottom was shown put down already");
    }
    if (auto phase = phase_shown(event)) marks.phase = std::max(marks.phase, *phase);
    return std::nullopt;
}

// -- the steps of a visit -------------------------------------------------------------------

// True while the table shows the visit `visit` and, unless `round` is 0, its round `round`.
bool shows_visit(const py::int_& visit, const py::int_& round) {
    const TableView& table = view();
    const auto own_round = round.cast<long long>();
    std::string ended;
    if (table.visit != visit.cast<std::uint64_t>()) {
        ended = "its table was left";
    } else if (table.end_told) {
        ended = "its table has ended";
    } else if (own_round != 0 && own_round != table.marks.round) {
        ended = "it belongs to round " + std::to_string(own_round) + ", the table shows round " +
                std::to_string(table.marks.round);
    }
    if (ended.empty()) return true;
    toolkit::log_debug("Dropped a step of an online table: %s.", ended);
    return false;
}

// -- the entrance -------------------------------------------------------------------------

void drop(const char* socket, const char* name, const std::string& reason) {
    toolkit::log_warning("Dropped the %s socket's %s: %s.", socket, name, reason);
}

// The round check, then `rule` on the marks of the event's round; the marks are kept only when
// the event is taken, so a refused event moves nothing on.
template <typename Rule>
bool admit_in_round(const char* socket, const char* name, const py::object& data, Rule&& rule) {
    TableView& table = view();
    auto round = count_field(data, "round");
    if (!round) {
        drop(socket, name, "it names no round");
        return false;
    }
    if (*round < table.marks.round) {
        drop(socket, name, "it belongs to round " + std::to_string(*round) + ", the table shows round " +
                               std::to_string(table.marks.round));
        return false;
    }
    RoundMarks marks = *round == table.marks.round ? table.marks : RoundMarks{};
    marks.round = *round;
    if (Reason refused = rule(marks)) {
        drop(socket, name, *refused);
        return false;
    }
    table.marks = std::move(marks);
    return true;
}

}  // namespace

bool from_table_socket() {
    py::object source = import_name("QuorvCode.services.sockethub", "delivering")();
    return source.is_none() || source.is(global("table_ws"));
}

bool admit_private_event(const char* name, const py::object& data) {
    if (!at_table()) {
        toolkit::log_info("Dropped the presence socket's %s: the user sits at no table.", name);
        return false;
    }
    py::object table_id = field(data, "table_id");
    py::object current = global("table_ws").attr("table_id");
    if (table_id.is_none() || text_of(table_id) != text_of(current)) {
        drop("presence", name, table_id.is_none() ? std::string("it names no table")
                                                  : "it belongs to table " + toolkit::py_repr(table_id) +
                                                        ", the user sits at " + toolkit::py_repr(current));
        return false;
    }
    return admit_in_round("presence", name, data, [&](RoundMarks& marks) { return private_rule(name, marks, data); });
}

bool admit_table_event(const char* name, const py::object& data) {
    const std::string event = name;
    if (outside_rounds(event)) return true;
    return admit_in_round("table", name, data, [&](RoundMarks& marks) { return table_rule(event, marks, data); });
}

bool outside_rounds(const std::string& event) {
    return event == "game.crashed" || event == "table.chat_message" || event == "table.mute_message" ||
           event == "table.not_ready";
}

py::object visit_of_steps(bool of_round) {
    static auto* check = new py::object(py::cpp_function(&shows_visit, py::name("shows_table_visit")));
    const TableView& table = view();
    return toolkit::bind_partial(*check, py::int_(table.visit), py::int_(of_round ? table.marks.round : 0));
}

void note_table_end_told() { view().end_told = true; }

bool table_end_told() { return view().end_told; }

}  // namespace quorv::quorvan::online
