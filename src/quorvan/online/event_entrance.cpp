#include "quorvan/online/event_entrance.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "quorvan/module_state.hpp"
#include "quorvan/online/online_steps.hpp"
#include "quorvan/online/round_marks.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::online {

namespace {

constexpr const char* kNoDealShown = "the table did not show its round's deal";

// A private event that came ahead of the table's start of its round.
struct Waiting {
    const Branch* branch;
    Message message;
    long long round;
};

struct TableView {
    py::object socket = py::none();  // the table socket this view belongs to (kept until the next one)
    std::uint64_t visit = 0;         // the number of the visit: one per view made
    std::map<long long, RoundMarks> rounds;  // by the round's number at this visit, from 1
    long long shown = 0;      // the round the table shows; 0 before it showed any
    long long presence = 0;   // the round the user's own events are at; 0 before any came
    std::deque<Waiting> waiting;
    bool releasing = false;   // a thread hands the waiting events to their handlers
    bool gap = false;         // the table socket was cut since the round shown began
    bool end_told = false;
};

TableView& stored_view() {
    static auto* view = new TableView();  // never destroyed: it holds Python objects
    return *view;
}

void drop(const char* socket, const char* name, const std::string& reason) {
    toolkit::log_warning("Dropped the %s socket's %s: %s.", socket, name, reason);
}

// The view of the table socket held now; a fresh one for a socket it did not belong to.
TableView& view() {
    static std::uint64_t visits = 0;
    TableView& view = stored_view();
    py::object socket = global("table_ws");
    if (!view.socket.is(socket)) {
        for (const Waiting& waiting : view.waiting) drop("presence", waiting.branch->name, "its table was left");
        view = TableView();
        view.socket = socket;
        view.visit = ++visits;
    }
    return view;
}

RoundMarks& shown_marks(TableView& table) { return table.rounds[table.shown]; }

RoundMarks& open_round(TableView& table) {
    table.gap = false;
    return table.rounds[++table.shown];
}

// -- the table's round starts ------------------------------------------------------------------

Reason round_start(TableView& table, const std::string& event) {
    RoundMarks* shown = table.shown == 0 ? nullptr : &shown_marks(table);
    const bool goes_on = shown != nullptr && !shown->ended && !table.gap;
    const bool from_start = goes_on && shown->started && !shown->dealt && !shown->midway;
    if (event == "table.started") {
        if (from_start) return std::string("its round was started already");
        if (goes_on) return std::string("its round is under way");
        open_round(table).started = true;
        return std::nullopt;
    }
    if (goes_on && !from_start && !shown->midway) return std::string("its round was dealt already");
    RoundMarks& dealt = from_start ? *shown : open_round(table);
    dealt.dealt = true;
    dealt.awaiting_reset = true;
    return std::nullopt;
}

Reason in_shown_round(TableView& table, const std::string& event, const py::object& data) {
    if (table.shown == 0) open_round(table).midway = true;
    RoundMarks marks = shown_marks(table);
    if (Reason refused = table_rule(event, marks, data)) return refused;
    shown_marks(table) = std::move(marks);
    return std::nullopt;
}

// -- the user's events: which round, and whether it is shown --------------------------------

struct Placement {
    long long round = 0;  // 0: none, `refused` says why
    std::string refused;
};

// The round an event that begins the user's side of a round belongs to: the one the table shows
// when the user's events have not reached it yet, else the next one, once the round shown ended.
Placement next_round(const TableView& table, const char* repeated) {
    if (table.shown == 0 || table.rounds.at(table.shown).ended) return {table.shown + 1, {}};
    if (table.rounds.at(table.shown).midway) return {0, kNoDealShown};
    if (table.presence < table.shown) return {table.shown, {}};
    return {0, repeated};
}

Placement place(TableView& table, const std::string& event) {
    const long long at = table.presence;
    const RoundMarks* current = at == 0 ? nullptr : &table.rounds[at];
    const bool dealing = current != nullptr && at >= table.shown && !current->ended && !current->deal_finished;
    Placement placed;
    if (event == "card.dealt" || event == "deal.finished") {
        if (dealing) return {at, {}};
        placed = next_round(table, event == "card.dealt" ? "the deal has finished" : "the finished deal was taken already");
    } else if (at != 0) {
        return {at, {}};
    } else {
        // The user's deal did not come: the round must be one the table showed from its deal.
        const bool dealt_here = table.shown != 0 && shown_marks(table).dealt;
        placed = dealt_here ? Placement{table.shown, {}} : Placement{0, kNoDealShown};
    }
    if (placed.round != 0) table.presence = placed.round;
    return placed;
}

enum class Verdict { take, wait, drop };

// Whether the event placed in `round` goes to its handler now, waits for the table, or is
// dropped (`reason`); the marks are kept only when it is taken.
Verdict judge(TableView& table, const Waiting& event, std::string& reason) {
    const std::string name = event.branch->name;
    RoundMarks& marks = table.rounds[event.round];
    if (marks.midway) {
        reason = kNoDealShown;
        return Verdict::drop;
    }
    if (event.round < table.shown) {
        // The table shows a later round: only the result of one it dealt still counts.
        if (name != "round.result" || !marks.dealt) {
            reason = "its round has ended";
            return Verdict::drop;
        }
    } else if (event.round > table.shown || !marks.dealt || marks.awaiting_reset) {
        return Verdict::wait;
    }
    RoundMarks judged = marks;
    if (Reason refused = private_rule(name, judged, event.message.data)) {
        reason = *refused;
        return Verdict::drop;
    }
    marks = std::move(judged);
    return Verdict::take;
}

// Logged as the socket manager logs a failed handler: one event's fault ends only its handling,
// also when it runs on the table socket's thread after the deal it waited for.
void run_taken(const Waiting& event) {
    try {
        run_in_visit(*event.branch, event.message, true);
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        toolkit::log_error("Presence socket event handler failed: %s", error.what());
    }
}

// Hands the waiting events whose round the table shows now to their handlers, in their order,
// on this thread; one that comes meanwhile joins the queue behind them.
void release_waiting() {
    TableView& table = view();
    if (table.releasing) return;
    const std::uint64_t visit = table.visit;
    table.releasing = true;
    while (!table.waiting.empty() && view().visit == visit) {
        std::string reason;
        const Verdict verdict = judge(table, table.waiting.front(), reason);
        if (verdict == Verdict::wait) break;
        const Waiting event = table.waiting.front();
        table.waiting.pop_front();
        if (verdict == Verdict::drop) {
            drop("presence", event.branch->name, reason);
        } else if (at_table()) {
            run_taken(event);
        }
    }
    if (view().visit == visit) table.releasing = false;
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
    } else if (own_round != 0 && own_round != table.shown) {
        ended = "it belongs to round " + std::to_string(own_round) + ", the table shows round " +
                std::to_string(table.shown);
    }
    if (ended.empty()) return true;
    toolkit::log_debug("Dropped a step of an online table: %s.", ended);
    return false;
}

}  // namespace

bool from_table_socket() {
    py::object source = import_name("QuorvCode.services.sockethub", "delivering")();
    return source.is_none() || source.is(global("table_ws"));
}

void deliver_private_event(const Branch& branch, const Message& message) {
    if (!at_table()) {
        toolkit::log_info("Dropped the presence socket's %s: the user sits at no table.", branch.name);
        return;
    }
    TableView& table = view();
    const Placement placed = place(table, branch.name);
    if (placed.round == 0) return drop("presence", branch.name, placed.refused);
    table.waiting.push_back(Waiting{&branch, message, placed.round});
    release_waiting();
}

bool admit_table_event(const char* name, const py::object& data) {
    const std::string event = name;
    if (outside_rounds(event)) return true;
    TableView& table = view();
    const bool starts = event == "table.started" || event == "deal.started";
    Reason refused = starts ? round_start(table, event) : in_shown_round(table, event, data);
    if (refused) {
        drop("table", name, *refused);
        return false;
    }
    // The events of a round the table shows midway wait for nothing: they are dropped now.
    if (!starts) release_waiting();
    return true;
}

void deal_reset_done() {
    TableView& table = view();
    if (table.shown != 0) shown_marks(table).awaiting_reset = false;
    release_waiting();
}

void note_table_gap() { view().gap = true; }

bool own_play_still_in_hand() {
    TableView& table = view();
    return table.shown == 0 || shown_marks(table).own_play_in_hand;
}

bool outside_rounds(const std::string& event) {
    return event == "game.crashed" || event == "table.chat_message" || event == "table.mute_message" ||
           event == "table.not_ready";
}

py::object visit_of_steps(bool of_round) {
    static auto* check = new py::object(py::cpp_function(&shows_visit, py::name("shows_table_visit")));
    const TableView& table = view();
    return toolkit::bind_partial(*check, py::int_(table.visit), py::int_(of_round ? table.shown : 0));
}

void note_table_end_told() { view().end_told = true; }

bool table_end_told() { return view().end_told; }

}  // namespace quorv::quorvan::online
