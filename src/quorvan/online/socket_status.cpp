// What the sockets' status reports change.
//
// A table socket that is cut loses what the server announces meanwhile: the turn the user had
// open may have been played for them, and a play sent now would answer a later turn. So the
// open turn closes when the table socket is cut and again when it is back (a turn that came on
// the presence socket in between may be as stale), its raised cards go back into the hand, and
// the next turn the server asks for opens anew.
//
// A socket whose access token the server refused, and which could not renew it, signs the user
// out as any sign-out does. A table socket that ends for good otherwise (the server lost the
// table, refused the seat or closed it) takes the user back to the single-player table and
// says why, unless the table said so itself. While it is cut, Leave is enabled: the end of a
// deal that disabled it may be lost in the gap.
//
// A presence socket that is cut may lose a whole round of the user's: the entrance places the
// next deal it brings with that in mind.
//
// Reports of a table socket the user no longer sits at are no news.
#include "quorvan/online/socket_status.hpp"

#include "quorvan/account_calls.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/online/event_entrance.hpp"
#include "quorvan/online/live_turns.hpp"
#include "quorvan/online/online_steps.hpp"
#include "quorvan/online/online_texts.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::online {

namespace {

void close_open_turns() {
    guarded("Closing the turn of a cut table socket", [] {
        const bool bottom_was_open = bottom_turn_open();
        const bool turn_was_open = bottom_was_open || play_turn_open();
        end_all_turns();
        py::object human = screen_attr("human_player");
        if (human.is_none() || global("table_ws").is_none()) return;
        py::object root = screen_attr("game_app").attr("root");
        if (bottom_was_open) global("hideshow_assign_button")(true);
        root.attr("play_button").attr("disabled") = true;
        py::list selected = human.attr("selected_cards");
        if (!selected.empty()) {
            selected.attr("clear")();
            game_screen().attr("update_hand_display")();
        }
        if (turn_was_open) root.attr("message_label").attr("text") = "";
    });
}

void sign_out_after_refusal() {
    guarded("Signing out after the server refused the sign-in", [] {
        if (!py::bool_(global("IS_LOGGED_IN"))) return;
        if (!global("table_ws").is_none()) global("on_leave_table")(py::none());
        sign_out_for_the_server();
    });
}

// The table `table_socket` belonged to is gone.
void leave_lost_table(const py::object& table_socket) {
    guarded("Leaving a table that is gone", [&] {
        if (!global("table_ws").is(table_socket) || table_end_told() || !at_table()) return;
        global("on_leave_table")(py::none());
        global("open_warning_popup")(localized(kTableGoneTitle), localized(kTableGone));
    });
}

void on_ui(void (*work)(), const char* name) {
    py::object callback = py::cpp_function(work, py::name(name));
    if (!toolkit::handed_to_ui(callback, py::args(), py::kwargs())) callback();
}

bool signed_out(const py::object& status) { return is_text(status, "signed_out"); }

bool ended_for_good(const py::object& status) { return is_text(status, "closed") || is_text(status, "kicked"); }

}  // namespace

void on_presence_status(const py::object& status) {
    if (signed_out(status)) on_ui(&sign_out_after_refusal, "sign_out_after_refusal");
    if (is_text(status, "reconnecting")) note_presence_gap();
}

void close_open_turns_on_ui() { on_ui(&close_open_turns, "close_open_turns"); }

void on_table_status(const py::object& status) {
    if (!from_table_socket()) return;
    if (signed_out(status)) return on_ui(&sign_out_after_refusal, "sign_out_after_refusal");
    if (is_text(status, "reconnecting")) note_table_gap();
    if (is_text(status, "reconnecting") && at_table()) end_deal(table_widget());
    if (is_text(status, "reconnecting") || is_text(status, "connected")) close_open_turns_on_ui();
    if (ended_for_good(status)) {
        static auto* leave = new py::object(py::cpp_function(&leave_lost_table, py::name("leave_lost_table")));
        py::object table_socket = global("table_ws");
        const auto args = py::reinterpret_borrow<py::args>(py::make_tuple(table_socket));
        if (!toolkit::handed_to_ui(*leave, args, py::kwargs())) (*leave)(table_socket);
    }
}

}  // namespace quorv::quorvan::online
