#include "quorvan/online/event_entrance.hpp"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>

#include "quorvan/module_state.hpp"
#include "quorvan/online/live_turns.hpp"
#include "quorvan/online/online_steps.hpp"
#include "quorvan/online/round_marks.hpp"
#include "quorvan/online/socket_status.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::online {

namespace {

constexpr const char* kNoDealShown = "the table did not show its round's deal";
constexpr const char* kUsersRoundOver = "the user's side of its round is over";

// A private event that came ahead of what it waits for at the table.
struct Waiting {
    const Branch* branch;
    Message message;
    long long round;
};

// Where the presence socket's own order has the user's side of the rounds.
struct UsersSide {
    long long round = 0;         // the round the user's own events are in; 0 before any came
    bool over = false;           // its result came: nothing of it is the user's to play
    bool deal_over = false;      // its deal finished, or an event of a later phase came
    std::optional<Cards> dealt;  // the hand its last dealt card gave
    bool gap = false;            // the presence socket was cut since that round began
};

struct TableView {
    py::object socket = py::none();  // the table socket this view belongs to (kept until the next one)
    std::uint64_t visit = 0;         // the number of the visit: one per view made
    std::map<long long, RoundMarks> rounds;  // by the round's number at this visit, from 1
    long long shown = 0;  // the round the table shows; 0 before it showed any
    UsersSide user;
    long long turn_round = 0;  // the round of the last turn handed to its handler
    std::deque<Waiting> waiting;
    bool releasing = false;  // a thread hands the waiting events to their handlers
    bool gap = false;        // the table socket was cut since the round shown began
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

const RoundMarks* marks_of(const TableView& table, long long round) {
    auto found = table.rounds.find(round);
    return found == table.rounds.end() ? nullptr : &found->second;
}

// True once the presence socket has gone past `round`: its result came, or a later round began.
bool users_side_over(const UsersSide& user, long long round) {
    return user.round > round || (user.round == round && user.over);
}

// The round the user's events are in while the table has not shown its deal, else 0.
long long users_round_not_dealt(const TableView& table) {
    const RoundMarks* marks = marks_of(table, table.user.round);
    const bool dealt = marks != nullptr && (marks->dealt || marks->started || marks->midway);
    return table.user.round > table.shown && !dealt ? table.user.round : 0;
}

// -- the table's round starts ------------------------------------------------------------------

// The table's next round: after a cut, not one before the round the user's events are in (the
// cut may have taken the whole start of that round).
RoundMarks& open_round(TableView& table) {
    const long long next = table.shown + 1;
    table.shown = table.gap ? std::max(next, users_round_not_dealt(table)) : next;
    table.gap = false;
    return table.rounds[table.shown];
}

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
    // Back after a cut, the table shows the round the user's events are in when it has not
    // shown that round's start: the cut took it. Else it goes on with the round it showed.
    const long long cut_round = table.gap ? users_round_not_dealt(table) : 0;
    if (table.shown == 0 || cut_round != 0) {
        table.shown = std::max(table.shown + 1, cut_round);
        table.gap = false;
        shown_marks(table).midway = true;
    }
    RoundMarks marks = shown_marks(table);
    if (Reason refused = table_rule(event, marks, data)) return refused;
    shown_marks(table) = std::move(marks);
    return std::nullopt;
}

// -- the user's events: which round ----------------------------------------------------------

struct Placement {
    long long round = 0;  // 0: none, `refused` says why
    std::string refused;
};

bool is_deal_event(const std::string& event) { return event == "card.dealt" || event == "deal.finished"; }

// The hand a deal event gives, when it gives one.
std::optional<Cards> hand_given(const py::object& data) {
    auto hand = cards_of(field(data, "hand"));
    if (hand && hand->empty()) hand.reset();
    return hand;
}

// True when the deal event goes on with the round the user's events are in: its deal goes on
// (the hand given holds the last one dealt), or the finished deal comes again.
bool deal_goes_on(const UsersSide& user, const std::string& event, const std::optional<Cards>& hand) {
    if (user.round == 0 || user.over) return false;
    if (user.deal_over) return event == "deal.finished";
    return !hand || !user.dealt || holds(*hand, *user.dealt);
}

// True when the round the table showed midway can hold no deal of the user's: it ended, or the
// table showed it past its deal.
bool past_its_deal(const RoundMarks& marks) { return marks.ended || marks.phase > Phase::deal; }

// The user's next round: the one after. The first deal of a visit is not of a round the table
// showed midway and past its deal (one the user came to while it ran); after a cut of the
// presence socket the next deal is not of a round before the one the table shows, when none of
// the user's events came for that one.
long long next_users_round(const TableView& table) {
    long long next = table.user.round + 1;
    const RoundMarks* shown = marks_of(table, table.shown);
    if (table.user.gap && shown != nullptr && shown->dealt && !shown->ended && !shown->users) {
        next = std::max(next, table.shown);
    }
    if (table.user.round == 0) {
        const RoundMarks* marks = marks_of(table, next);
        while (marks != nullptr && marks->midway && past_its_deal(*marks)) marks = marks_of(table, ++next);
    }
    return next;
}

Placement place(TableView& table, const std::string& event, const py::object& data) {
    UsersSide& user = table.user;
    if (is_deal_event(event)) {
        const std::optional<Cards> hand = hand_given(data);
        if (!deal_goes_on(user, event, hand)) {
            const long long next = next_users_round(table);
            user = UsersSide();
            user.round = next;
        }
        if (event == "card.dealt" && hand) user.dealt = hand;
        if (event == "deal.finished") user.deal_over = true;
    } else if (user.round == 0) {
        // The user's deal did not come: the round must be one the table showed from its deal.
        const bool dealt_here = table.shown != 0 && shown_marks(table).dealt;
        if (!dealt_here) return {0, kNoDealShown};
        user = UsersSide();
        user.round = table.shown;
        user.deal_over = true;
    } else {
        user.deal_over = true;
    }
    if (event == "round.result") user.over = true;
    table.rounds[user.round].users = true;
    return {user.round, {}};
}

// -- the user's events: whether they go to their handlers ----------------------------------------

enum class Verdict { take, wait, drop };

// Whether the event placed in `round` goes to its handler now, waits for the table, or is
// dropped (`reason`); the marks are kept only when it is taken.
Verdict judge(TableView& table, const Waiting& event, std::string& reason) {
    const std::string name = event.branch->name;
    RoundMarks& marks = table.rounds[event.round];
    if (users_side_over(table.user, event.round)) {
        reason = kUsersRoundOver;
        return Verdict::drop;
    }
    if (marks.midway) {
        reason = kNoDealShown;
        return Verdict::drop;
    }
    if (event.round < table.shown) {
        reason = "its round has ended";
        return Verdict::drop;
    }
    if (event.round > table.shown || !marks.dealt || marks.awaiting_reset) return Verdict::wait;
    // A turn to play is judged by the play rules of the round's trump.
    if (name == "card.play" && !marks.trump_shown && !marks.ended) return Verdict::wait;
    RoundMarks judged = marks;
    if (Reason refused = private_rule(name, judged, event.message.data)) {
        reason = *refused;
        return Verdict::drop;
    }
    marks = std::move(judged);
    return Verdict::take;
}

bool opens_a_turn(const std::string& event) {
    return event == "card.bottom" || event == "anti_call.called" || event == "anti_call.calling" ||
           event == "card.play";
}

// True when an event of `round` came after the one just taken: the turn that one opens has
// passed (the server went on: the user's later turn, the bottom buried for them, the result).
bool later_event_came(const TableView& table, long long round) {
    return std::any_of(table.waiting.begin(), table.waiting.end(),
                       [&](const Waiting& waiting) { return waiting.round == round; });
}

py::object steps_of_users_round(const TableView& table, long long round);

// Logged as the socket manager logs a failed handler: one event's fault ends only its handling,
// also when it runs on the table socket's thread after the deal it waited for.
void run_taken(const TableView& table, const Waiting& event) {
    try {
        run_in_visit(*event.branch, event.message, steps_of_users_round(table, event.round));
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
        } else if (opens_a_turn(event.branch->name) && later_event_came(table, event.round)) {
            // No fault of either socket: the turn passed while it waited for the table.
            toolkit::log_info("Dropped the presence socket's %s: a later event of its round came already.",
                              event.branch->name);
        } else if (at_table()) {
            if (opens_a_turn(event.branch->name)) table.turn_round = event.round;
            run_taken(table, event);
        }
    }
    if (view().visit == visit) table.releasing = false;
}

// A round's result counts once, for its round, whatever the table shows by now.
void take_result(TableView& table, const Waiting& event) {
    if (Reason refused = private_rule(event.branch->name, table.rounds[event.round], event.message.data)) {
        return drop("presence", event.branch->name, *refused);
    }
    run_taken(table, event);
}

// The turn left open when the presence socket went past its round closes.
void close_turns_left_behind(const TableView& table, const UsersSide& before) {
    const bool moved_on = table.user.round != before.round || (table.user.over && !before.over);
    const bool turn_of_it = table.turn_round != 0 && table.turn_round == before.round;
    if (moved_on && turn_of_it && (bottom_turn_open() || play_turn_open())) close_open_turns_on_ui();
}

// -- the steps of a visit -------------------------------------------------------------------

// True while the table shows the visit `visit` and, unless `round` is 0, its round `round`,
// and, `users`, while that round is still the user's.
bool shows_visit(const py::int_& visit, const py::int_& round, bool users) {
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
    } else if (users && users_side_over(table.user, own_round)) {
        ended = "the user's side of round " + std::to_string(own_round) + " is over";
    }
    if (ended.empty()) return true;
    toolkit::log_debug("Dropped a step of an online table: %s.", ended);
    return false;
}

py::object steps_of(const TableView& table, long long round, bool users) {
    static auto* check = new py::object(py::cpp_function(&shows_visit, py::name("shows_table_visit")));
    return toolkit::bind_partial(*check, py::int_(table.visit), py::int_(round), py::bool_(users));
}

py::object steps_of_users_round(const TableView& table, long long round) { return steps_of(table, round, true); }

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
    const UsersSide before = table.user;
    const Placement placed = place(table, branch.name, message.data);
    if (placed.round == 0) return drop("presence", branch.name, placed.refused);
    close_turns_left_behind(table, before);
    const Waiting event{&branch, message, placed.round};
    if (std::string(branch.name) == "round.result") {
        take_result(table, event);
    } else {
        table.waiting.push_back(event);
    }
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
    return true;
}

void deal_reset_done() {
    TableView& table = view();
    if (table.shown != 0) shown_marks(table).awaiting_reset = false;
    release_waiting();
}

void table_event_done() { release_waiting(); }

void note_table_gap() { view().gap = true; }

void note_presence_gap() {
    if (at_table()) view().user.gap = true;
}

bool own_play_still_in_hand() {
    TableView& table = view();
    return table.shown == 0 || shown_marks(table).own_play_in_hand;
}

bool outside_rounds(const std::string& event) {
    return event == "game.crashed" || event == "table.chat_message" || event == "table.mute_message" ||
           event == "table.not_ready";
}

py::object visit_of_steps(bool of_round) {
    const TableView& table = view();
    return steps_of(table, of_round ? table.shown : 0, false);
}

void note_table_end_told() { view().end_told = true; }

bool table_end_told() { return view().end_told; }

}  // namespace quorv::quorvan::online
