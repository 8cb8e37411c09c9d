// Taking a seat at an online table and leaving it, and the presence socket's kick.
//
// Entering asks the server for a seat, leaving tells it. The server calls run on the account's
// worker, in the order they are made, and the seat is taken on the UI thread once the answer is
// in, whichever thread asked (a button, a popup, the presence socket's answers). The
// seat the user sits at is left only once the new one is granted. What an entry or a leave
// leaves is decided when its server calls run, so an entry still waiting for its answer is
// left by the next one, by Leave or by a sign-out.
#include <optional>

#include "netclient/path_ids.hpp"
#include "quorvan/account_calls.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/online/join_requests.hpp"
#include "quorvan/online/live_turns.hpp"
#include "quorvan/online/online.hpp"
#include "quorvan/online/online_steps.hpp"
#include "quorvan/online/online_texts.hpp"
#include "quorvan/online/round_in_play.hpp"
#include "quorvan/online/table_entry.hpp"
#include "quorvan/round/table_updates.hpp"
#include "toolkit/background_call.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::online {

namespace {

constexpr int kTablePingInterval = 70;

void open_warning(const Bilingual& title, const Bilingual& message) {
    if (toolkit::on_ui_thread()) {
        global("open_warning_popup")(localized(title), localized(message));
    } else {
        round::post_module("open_warning_popup", py::make_tuple(localized(title), localized(message)), 0.0);
    }
}

// The server's seat for the user, or none when it refused (logged, and for a join shown).
std::optional<py::object> ask_for_seat(py::object& table_id, const py::object& is_host,
                                       const py::object& together_list) {
    py::object client = global("api_client");
    if (py::bool_(is_host)) {
        py::object answer = client.attr("create_game_table")(together_list);
        py::object ok = field(answer, "ok");
        if (!ok.is_none() && ok.equal(py::bool_(false))) {
            toolkit::log_error("Failed to create table: %s", field(answer, "error"));
            return std::nullopt;
        }
        table_id = field(answer, "table_id");
        if (table_id.is_none()) {
            toolkit::log_error("Failed to get table_id from response: %s", answer);
            return std::nullopt;
        }
        return field(answer, "seat_no");
    }
    py::object answer = client.attr("join_game_table")(py::arg("table_id") = table_id);
    if (!field(answer, "ok").is(py::bool_(true))) {
        toolkit::log_warning("Failed to join table %s.", table_id);
        open_warning(kJoinTableTitle, kUnableToJoin);
        return std::nullopt;
    }
    return field(answer, "seat_no");
}

// The multi-player table for the new seat, then its socket: the table's first messages
// land on the screen that shows it.
void show_table_and_connect(const py::object& table_socket) {
    guarded("Entering the table", [&] {
        game_screen().attr("screen_switch")(py::arg("single_to_multiple") = true);
        py::object root = screen_attr("game_app").attr("root");
        const bool guest = !py::bool_(global("is_table_host"));
        root.attr("start_button").attr("disabled") = guest;
        root.attr("mute_button").attr("disabled") = guest;
        set_screen_attr("trump_rank", py::str("7"));
        set_screen_attr("trump_suit", py::none());
        set_screen_attr("human_player",
                        global("HumanPlayer")(0, screen_attr("trump_suit"), screen_attr("trump_rank")));
    });
    table_socket.attr("start")();
}

// The seats of this file are the entries: one state per on_enter_table call, holding what was
// asked for (table_id, is_host, together_list) and whether it answers a join request (answers), the server's answer (seated, seat_no) and the
// socket address of its table (socket_path), its table socket once taken (socket), whether the
// server heard of its leave (told) or it is never to be taken (dropped: left before it was
// taken), and the sign-outs before it was made (an entry made before a sign-out is never taken
// either). A table shown that no entry took gets a seat of its own.
struct Seats {
    py::object shown = py::none();  // the entry whose table is shown
    long long sign_outs = 0;
};

Seats& seats() {
    static auto* made = new Seats();  // never destroyed: it holds Python objects
    return *made;
}

// The entry the server seats the user for, as the calls made so far on the account's lane
// left it (none: no seat), kept on the lane itself.
constexpr const char* kHeldSeat = "_held_table_seat";

py::object held_seat() { return py::getattr(account_lane(), kHeldSeat, py::none()); }

void hold_seat(const py::object& entry) { py::setattr(account_lane(), kHeldSeat, entry); }

py::object new_seat(py::kwargs values) {
    values["socket"] = py::none();
    values["told"] = py::bool_(false);
    values["dropped"] = py::bool_(false);
    values["sign_outs"] = py::int_(seats().sign_outs);
    return toolkit::make_state(values);
}

bool dropped(const py::object& entry) {
    return py::bool_(entry.attr("dropped")) || entry.attr("sign_outs").cast<long long>() != seats().sign_outs;
}

// The user's seat given up: no longer the host, no table socket, no open turn. Returns the
// seat of the table shown, or none.
py::object give_up_seat() {
    set_global("is_table_host", py::bool_(false));
    // Away before the server hears of it: the round events it sends meanwhile are ignored.
    py::object table_socket = global("table_ws");
    set_global("table_ws", py::none());
    end_all_turns();
    py::object shown = seats().shown;
    seats().shown = py::none();
    if (table_socket.is_none()) return py::none();
    if (!shown.is_none() && py::object(shown.attr("socket")).is(table_socket)) return shown;
    py::kwargs values;
    values["table_id"] = table_socket.attr("table_id");
    py::object seat = new_seat(values);
    seat.attr("socket") = table_socket;
    return seat;
}

void back_to_single_table() {
    guarded("Leaving the table", [] {
        end_deal(table_widget());
        game_screen().attr("screen_switch")(py::arg("single_to_multiple") = false);
        set_screen_attr("human_player", py::none());
    });
}

void run_on_ui(const py::object& work) {
    if (!toolkit::handed_to_ui(work, py::args(), py::kwargs())) work();
}

void back_to_single_table_on_ui() {
    static auto* back = new py::object(py::cpp_function(&back_to_single_table, py::name("back_to_single_table")));
    run_on_ui(*back);
}

// The server hears once that the user leaves the seat's table; the seat is never taken after.
void tell_server(const py::object& seat) {
    seat.attr("dropped") = py::bool_(true);
    if (py::bool_(seat.attr("told"))) return;
    seat.attr("told") = py::bool_(true);
    global("api_client").attr("leave_game_table")(py::arg("table_id") = seat.attr("table_id"));
}

// On the UI thread: the entry's table, left at the server meanwhile, is left here too.
void leave_if_shown(const py::object& entry) {
    guarded("Leaving the table", [&] {
        if (!seats().shown.is(entry)) return;
        give_up_seat();
        entry.attr("socket").attr("disconnect")();
        back_to_single_table();
    });
}

// Away from the UI thread, in the order of the calls: the server hears of the leave of the
// seat given up and of the one it seats the user at now (an entry not yet taken, whose table
// is then never shown), then the table socket given up closes.
void leave_seats(const py::object& given_up) {
    py::object held = held_seat();
    hold_seat(py::none());
    if (!given_up.is_none()) tell_server(given_up);
    if (!held.is_none()) {
        tell_server(held);
        static auto* leave = new py::object(py::cpp_function(&leave_if_shown, py::name("leave_if_shown")));
        run_on_ui(toolkit::bind_partial(*leave, held));
    }
    if (!given_up.is_none() && !given_up.attr("socket").is_none()) given_up.attr("socket").attr("disconnect")();
}

// The table the user sits at, granted again (an invitation to it accepted): the seat stays, as
// the server holds it, and the visit goes on.
bool seat_kept(const py::object& entry) {
    if (py::bool_(entry.attr("is_host")) || !sits_at_table(entry.attr("table_id"))) return false;
    entry.attr("told") = py::bool_(true);
    entry.attr("dropped") = py::bool_(true);
    show_message(py::str(""));
    return true;
}

// An entry that answers a join request moves nobody out of a round in play: the seat it got is
// left and the user asked instead.
bool kept_in_round(const py::object& entry) {
    if (!py::bool_(entry.attr("answers")) || !round_in_play()) return false;
    tell_server(entry);
    show_message(py::str(""));
    ask_to_enter(entry.attr("table_id"), py::str(kDefaultHostName));
    return true;
}

// The server calls of an entry, away from the UI thread: the seat asked for, and once it is
// granted the leave of what the user sits at then (the table shown, or the seat an entry
// before it got). A refused entry leaves nothing. An entry dropped before it runs asks
// nothing; one dropped while it asked leaves at once.
py::object ask_server(const py::object& entry) {
    if (dropped(entry)) return entry;
    py::object table_id = entry.attr("table_id");
    std::optional<py::object> seat = ask_for_seat(table_id, entry.attr("is_host"), entry.attr("together_list"));
    entry.attr("table_id") = table_id;
    entry.attr("seated") = py::bool_(seat.has_value());
    entry.attr("seat_no") = seat.value_or(py::none());
    if (!seat) return entry;
    // A table whose id names no socket address cannot be entered: it is left at once.
    auto segment = netclient::path_id(table_id);
    if (dropped(entry) || !segment) {
        tell_server(entry);
        if (!segment) {
            show_message(py::str(""));
            open_warning(kJoinTableTitle, kUnableToJoin);
        }
        return entry;
    }
    if (seat_kept(entry) || kept_in_round(entry)) return entry;
    entry.attr("socket_path") = py::str("/ws/gametable/" + *segment + "/");
    py::object given_up = global("table_ws").is_none() ? py::none() : give_up_seat();
    if (!given_up.is_none()) back_to_single_table_on_ui();
    leave_seats(given_up);
    hold_seat(entry);
    return entry;
}

// The seat the server gave: the table's socket made and the table shown. A dropped entry is
// not taken; a refused one leaves the user where they are.
void take_seat(const py::object& entry) {
    if (dropped(entry)) return;
    if (!py::bool_(entry.attr("seated"))) {
        show_message(py::str(""));
        return;
    }
    py::object table_id = entry.attr("table_id");
    set_global("my_seat_no", entry.attr("seat_no"));
    set_global("is_table_host", py::bool_(entry.attr("is_host")));
    // A new table's seats are news: none of another table's players stays on its empty seats.
    set_global("table_seats", global("table_seats_default"));
    py::object replaced = global("table_ws");
    if (!replaced.is_none()) replaced.attr("disconnect")();
    end_all_turns();
    py::object table_socket = global("GameTableWebSocketManager")(
        py::arg("api_client") = global("api_client"), py::arg("table_id") = table_id,
        py::arg("ws_path_tpl") = entry.attr("socket_path"),
        py::arg("ping_interval") = kTablePingInterval, py::arg("on_status") = global("on_table_ws_status"),
        py::arg("on_event") = global("on_table_ws_event"));
    set_global("table_ws", table_socket);
    entry.attr("socket") = table_socket;
    seats().shown = entry;
    static auto* show = new py::object(py::cpp_function(&show_table_and_connect, py::name("show_table_and_connect")));
    run_on_ui(toolkit::bind_partial(*show, table_socket));
}

void take_seat_on_ui(const py::object& entry) {
    guarded("Entering the table", [&] { take_seat(entry); });
}

// Moving to another table leaves the one the user sits at, as Leave does, once the new seat is
// granted. The server calls run on the account's worker meanwhile, the seat is taken on the UI
// thread and the table says it is loading; the caller waits for none of it, so a socket's thread
// goes on with its next messages. Called on a socket's thread, the entry answers a join request.
void on_enter_table(const py::object& table_id, const py::object& is_host, const py::object& together_list) {
    py::kwargs values;
    values["table_id"] = table_id;
    values["is_host"] = py::bool_(is_host);
    values["together_list"] = together_list;
    values["answers"] = py::bool_(!toolkit::on_ui_thread());
    values["seated"] = py::bool_(false);
    values["seat_no"] = py::none();
    values["socket_path"] = py::none();
    py::object entry = new_seat(values);
    show_message(localized(kLoadingTable));
    static auto* ask = new py::object(py::cpp_function(&ask_server, py::name("ask_server")));
    static auto* take = new py::object(py::cpp_function(&take_seat_on_ui, py::name("take_seat")));
    on_account_lane("Entering the table", toolkit::bind_partial(*ask, entry), {*take});
}

// From the UI thread the server hears of the leave on the account's worker, after the entries
// made before it, so it also leaves a seat one of them still gets. A sign-out that follows does
// not drop it: the table socket given up closes whatever comes after.
void on_leave_table(const py::object&) {
    guarded("Leaving the table", [] {
        py::object given_up = give_up_seat();
        if (toolkit::on_ui_thread()) {
            static auto* leave = new py::object(py::cpp_function(&leave_seats, py::name("leave_seats")));
            toolkit::CallScope scope;
            scope.ends_with_session = false;
            on_account_lane("Leaving the table", toolkit::bind_partial(*leave, given_up), {}, scope);
        } else {
            leave_seats(given_up);
        }
        back_to_single_table_on_ui();
    });
}

}  // namespace

void leave_table_at_sign_out() {
    guarded("Leaving the table at the sign-out", [] {
        ++seats().sign_outs;
        forget_join_requests();
        py::object given_up = give_up_seat();
        leave_seats(given_up);
        if (!given_up.is_none()) back_to_single_table_on_ui();
    });
}

bool sits_at_table(const py::object& table_id) {
    py::object table_socket = global("table_ws");
    return !table_socket.is_none() && py::str(table_socket.attr("table_id")).equal(py::str(table_id));
}

void ask_to_enter(const py::object& table_id, const py::object& host_name) {
    py::dict keywords;
    keywords["host_id"] = py::none();
    keywords["host_name"] = host_name;
    keywords["table_id"] = table_id;
    round::post_module("on_table_invite_popup", py::tuple(), 0.0, keywords);
}

void give_up_ended_table() {
    py::object given_up = give_up_seat();
    if (given_up.is_none()) return;
    given_up.attr("told") = py::bool_(true);
    given_up.attr("dropped") = py::bool_(true);
    if (held_seat().is(given_up)) hold_seat(py::none());
}

namespace {

void handle_kick() {
    guarded("Signing out after a login elsewhere", [] {
        py::str title = localized(kMultipleLoginTitle);
        py::str message = localized(kLoggedOutElsewhere);
        global("on_leave_table")(py::none());
        sign_out_for_the_server();
        global("open_warning_popup")(title, message);
    });
}

// The presence manager calls this on its own thread: the whole handling goes to the UI
// thread, so the manager is never stopped from inside its own callback.
void on_ws_kicked(const py::object&, const py::object&) {
    static auto* handle = new py::object(py::cpp_function(&handle_kick, py::name("handle_kick")));
    if (toolkit::on_ui_thread()) {
        (*handle)();
    } else {
        toolkit::post_to_ui(*handle);
    }
}

}  // namespace

void define_table_entry(py::module_& m) {
    m.def("on_enter_table", &on_enter_table, py::arg("table_id") = py::none(), py::arg("is_host") = false,
          py::arg("together_list") = py::none(),
          "Takes a seat at a new table (is_host) or at table_id, opens its socket and shows the table.");
    m.def("on_leave_table", &on_leave_table, py::arg("instance"),
          "Leaves the table: tells the server, closes the table socket, back to the single-player table.");
    m.def("on_ws_kicked", &on_ws_kicked, py::arg("reason"), py::arg("code"),
          "The presence socket's kick: leaves the table, signs out and says why.");
}

}  // namespace quorv::quorvan::online
