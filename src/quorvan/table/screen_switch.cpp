// Moving between the single-player and the multiplayer table (the round reset's pulse passes
// on a worker, the multiplayer screen is built meanwhile the first time, then the switch goes
// on on the UI thread), and the friends panel's callbacks that create or join an online
// table; the request to join goes to the server on the account's worker, and its answer is
// shown when it comes.
#include "quorvan/account_calls.hpp"
#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/online/join_requests.hpp"
#include "quorvan/popups/table_popups.hpp"
#include "quorvan/round/round_reset.hpp"
#include "quorvan/settings/settings.hpp"
#include "quorvan/table/coming_multi_player_screen.hpp"
#include "quorvan/table/table.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_operations.hpp"
#include "quorvan/table/table_texts.hpp"
#include "quorvan/tour/tour.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/long_lived_objects.hpp"

namespace quorv::quorvan::table {

namespace {

constexpr double kSettleDelay = 0.1;

void clear_active_bottom_box() { table_root().attr("bottom_card_box").attr("clear_widgets")(); }

void refresh_sizes() { table_operation("update_ui")(); }

// A slide still running is ended first: replaced while it runs, it would end later and take
// off the manager the screen it was leaving, by then the one slid to.
void slide_to(const py::object& manager, const char* direction, const char* screen_name) {
    if (py::bool_(manager.attr("transition").attr("is_active"))) manager.attr("transition").attr("stop")();
    manager.attr("transition") = global("SlideTransition")(py::arg("direction") = direction);
    manager.attr("current") = screen_name;
}

py::object running_app() { return global("App").attr("get_running_app")(); }

// The tour ends; the multiplayer screen is made the first time: the one built ahead when it is
// there, else one made now at the manager's size, so its widgets are laid out in this frame
// and the switch draws it from the next. Kept for the session, it is set aside from the
// collector's full passes. True if made now.
bool make_multi_player_screen(const py::object& app) {
    tour::end_tour(py::getattr(app, "tour_overlay", py::none()));
    if (py::hasattr(app, "multi_player_screen") && !app.attr("multi_player_screen").is_none()) return false;
    py::object manager = app.attr("sm");
    py::object screen = take_multi_player_screen(app);
    const bool made_now = screen.is_none();
    if (made_now) {
        screen = global("MultiPlayerScreen")(py::arg("name") = "multi_player");
        screen.attr("size") = manager.attr("size");
    }
    app.attr("multi_player_screen") = screen;
    manager.attr("add_widget")(screen);
    // One built ahead had its full pass there (coming_multi_player_screen.hpp).
    toolkit::set_aside_lasting_objects(toolkit::LastingSince::OnlineTableStands,
                                       made_now ? toolkit::GarbageLeft::Any : toolkit::GarbageLeft::YoungOnly);
    return made_now;
}

void to_multi_player(const py::object& app) {
    py::object manager = app.attr("sm");
    slide_to(manager, "up", "multi_player");
    set_screen_attr("game_app", app.attr("multi_player_screen"));
    py::object root = table_root();
    root.attr("score_label_2").attr("font_size") = screen_attr("font_size");
    global("hideshow_assign_button")(true);
    global("on_theme_main_selected")(py::none(), py::arg("theme_main_name") = global("theme_main"));
    settings::recolour_kit_widgets(root);
    table_operation("clear_host_label")(py::arg("is_multi") = true);
    show_message(localized(kWaitingForFriends));
}

void to_single_player(const py::object& app) {
    slide_to(app.attr("sm"), "down", "single_player");
    set_screen_attr("game_app", app.attr("single_player_screen"));
    table_operation("clear_host_label")(py::arg("is_multi") = false);
    show_message(localized(kBackToSinglePlayer));
}

// The switch itself; `then()` follows it.
void complete_switch(bool single_to_multiple, const py::object& then) {
    guarded("screen_switch", [&] {
        py::object app = running_app();
        if (single_to_multiple) {
            to_multi_player(app);
        } else {
            to_single_player(app);
        }
        post_table_call(kSettleDelay, py::cpp_function(&clear_active_bottom_box));
        set_screen_attr("is_showing_bottom", py::int_(0));
        post_table_call(kSettleDelay, py::cpp_function(&refresh_sizes));
        if (!then.is_none()) then();
    });
}

// The switch once the multiplayer screen is there: one still being built ahead is waited for,
// a frame at a time; one made now is switched to at the next frame.
void switch_when_built(bool single_to_multiple, const py::object& then) {
    static auto* again = new py::object(py::cpp_function(&switch_when_built, py::name("switch_when_built")));
    static auto* complete = new py::object(py::cpp_function(&complete_switch, py::name("complete_switch")));
    guarded("screen_switch", [&] {
        if (single_to_multiple) {
            py::object app = running_app();
            if (multi_player_screen_still_building(app)) {
                round::go_on_at_next_frame(toolkit::bind_partial(*again, true, then));
                return;
            }
            if (make_multi_player_screen(app)) {
                round::go_on_at_next_frame(toolkit::bind_partial(*complete, true, then));
                return;
            }
        }
        complete_switch(single_to_multiple, then);
    });
}

// After the round reset.
void finish_switch(bool single_to_multiple, const py::object& then) {
    guarded("screen_switch", [&] {
        table_operation("clear_trick_display")();
        switch_when_built(single_to_multiple, then);
    });
}

}  // namespace

void switch_tables(bool single_to_multiple, const py::object& then) {
    guarded("screen_switch", [&] {
        popups::close_table_popups();
        if (single_to_multiple) build_multi_player_screen_ahead(running_app());
        static auto* finish = new py::object(py::cpp_function(&finish_switch, py::name("finish_switch")));
        round::reset_round_then("screen_switch", toolkit::bind_partial(*finish, single_to_multiple, then));
    });
}

void screen_switch(bool single_to_multiple) { switch_tables(single_to_multiple, py::none()); }

void create_table_callback(const py::object&, const py::object& together_list) {
    guarded("create_table_callback", [&] {
        py::object friends = together_list.is_none() ? py::dict() : together_list;
        if (py::len(friends) == 0) return;
        global("on_enter_table")(py::arg("table_id") = py::none(), py::arg("is_host") = true,
                                 py::arg("together_list") = friends);
    });
}

namespace {

// On the account's worker, in turn with the entries and leaves of tables.
py::object ask_to_join(const py::object& table_id, const py::object& nickname) {
    return global("api_client").attr("request_join_game_table")(table_id, nickname);
}

// On the UI thread, with the server's answer.
void show_join_answer(const py::object& table_id, const py::object& answer) {
    guarded("join_table_callback", [&] {
        if (!py::bool_(answer.attr("get")("ok"))) {
            online::forget_join_request(table_id);
            show_message(localized(kJoinFailed));
            return;
        }
        if (answer.attr("get")("source").is_none()) {
            show_message(localized(kJoinRequested));
            return;
        }
        show_message(localized(kAlreadyInvited));
        py::object status = answer.attr("get")("status", "unknown");
        if (status.equal(py::str("approved"))) {
            online::forget_join_request(table_id);
            global("on_enter_table")(py::arg("table_id") = table_id, py::arg("is_host") = false);
        } else if (status.equal(py::str("waiting"))) {
            show_message(localized(kWaitingForRound));
        }
    });
}

void show_join_failure(const py::object& /*error*/) {
    guarded("join_table_callback", [] { show_message(localized(kJoinFailed)); });
}

}  // namespace

void join_table_callback(const py::object&, const py::object& table_id) {
    guarded("join_table_callback", [&] {
        if (table_id.is_none()) return;
        py::object nickname = app::own_nickname();
        online::note_join_asked(table_id);
        on_account_lane("The join request",
                        toolkit::bind_partial(py::cpp_function(&ask_to_join, py::name("ask_to_join")), table_id, nickname),
                        {toolkit::bind_partial(py::cpp_function(&show_join_answer, py::name("show_join_answer")), table_id),
                         py::cpp_function(&show_join_failure, py::name("show_join_failure"))});
    });
}

}  // namespace quorv::quorvan::table
