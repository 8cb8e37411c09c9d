/*
 * Reads socket payloads, runs event handlers within the table visit they belong to, and changes
 * round state and widgets for them. run_in_visit marks the visit for a branch's whole run; pause,
 * called inside it, throws VisitEnded when posts no longer belong, and that unwinds the handler
 * back to run_in_visit. Round state is written at once to screen attributes and module globals,
 * while show_line and post_disabled post their widget changes. The deal sound is looked up afresh
 * by each function that needs it.
 */
#include "quorvan/online/online_steps.hpp"

#include <string>

#include "core/picture/picture_address.hpp"
#include "quorvan/checked_values.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/online/event_entrance.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/table_updates.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::online {

namespace {

// Thrown by a handler's pause that outlasted its visit; run_in_visit ends the handler quietly.
struct VisitEnded {};

// None when the module has no such sound, which every caller checks first.
py::object deal_sound() { return has_global("sound_deal_cards") ? global("sound_deal_cards") : py::none(); }

bool is_playing(const py::object& sound) { return is_text(py::getattr(sound, "state", py::none()), "play"); }

// One of the game's own avatars by its file name, or an address pictures are taken from.
bool known_avatar(const py::str& avatar) {
    // Text with a scheme is judged only as an address and never looked up among the built-in
    // files.
    if (core::picture::has_scheme(avatar.cast<std::string>())) return is_shown_picture_address(avatar);
    return is_built_in_avatar(avatar);
}

}  // namespace

py::object field(const py::object& payload, const char* key, py::object fallback) {
    // The fallback stands in for a missing key only; a key sent as None gives None.
    return payload.attr("get")(key, std::move(fallback));
}

py::str shown_field(const py::object& payload, const char* key, toolkit::OutsideText kind) {
    return toolkit::shown_text(field(payload, key), kind);
}

bool is_text(const py::object& value, const char* name) {
    // The type check comes first, so a number or None is simply no match.
    return py::isinstance<py::str>(value) && value.equal(py::str(name));
}

py::list frozen(const py::object& cards) { return global("freeze_cards")(cards); }

py::list sorted_hand(const py::object& cards, const py::object& trump_suit) {
    // The trump rank is read at the time of the sort; the trump suit comes from the caller, who
    // may pass None.
    py::object key = import_name("functools", "partial")(global("card_sort_key"), py::arg("trump_suit") = trump_suit,
                                                         py::arg("trump_rank") = screen_attr("trump_rank"));
    return import_name("builtins", "sorted")(cards, py::arg("key") = key);
}

py::object player_no(const py::object& seat) { return global("seat_no_to_player_no")(seat); }

py::str suit_name(const py::object& suit, const py::object& fallback) {
    return toolkit::shown_text(global("suit_names").attr("get")(suit, fallback), toolkit::OutsideText::Name);
}

void run_in_visit(const Branch& branch, const Message& message, const py::object& belongs_to) {
    // Set for the whole run, so it also covers what the branch posts after a pause. Errors other
    // than VisitEnded go on to the caller.
    round::PostsBelongTo visit(belongs_to);
    try {
        branch.run(message);
    } catch (const VisitEnded&) {
    }
}

void pause(double seconds) {
    round::sleep(seconds);
    // Checked after the sleep, since the user may have left during it. Outside run_in_visit
    // nothing here catches the throw.
    if (!round::posts_still_belong()) throw VisitEnded{};
}

bool at_table() {
    if (global("table_ws").is_none() || screen_attr("human_player").is_none()) return false;
    return py::isinstance(screen_attr("game_app"), global("MultiPlayerScreen"));
}

// What the table's players and server do is shown when it comes, notices on the line or not.
void show_line(const py::object& root, const py::object& text) {
    round::post_set(root.attr("message_label"), "text", text);
}

void post_disabled(const py::handle& widget, bool disabled, double delay) {
    round::post_set(py::reinterpret_borrow<py::object>(widget), "disabled", py::bool_(disabled), delay);
}

void start_deal_sound() {
    py::object sound = deal_sound();
    if (!py::bool_(global("sound_effect_on")) || sound.is_none() || is_playing(sound)) return;
    sound.attr("loop") = true;
    sound.attr("play")();
}

void stop_deal_sound_playing() {
    py::object sound = deal_sound();
    if (!sound.is_none() && is_playing(sound)) sound.attr("stop")();
}

void end_deal(const py::object& root) {
    py::object sound = deal_sound();
    if (!sound.is_none()) {
        // Cleared even when the sound is silent, so the next play of it does not loop by itself.
        sound.attr("loop") = false;
        if (is_playing(sound)) sound.attr("stop")();
    }
    if (root.is_none() || !py::hasattr(root, "leave_button")) return;
    // On the UI thread at once: the round reset of a leave that follows drops what is posted.
    if (toolkit::on_ui_thread()) {
        root.attr("leave_button").attr("disabled") = false;
    } else {
        post_disabled(root.attr("leave_button"), false);
    }
}

void reset_round_for_deal() {
    set_screen_attr("is_called", py::bool_(false));
    set_screen_attr("host_player", py::none());
    set_screen_attr("host_partner", py::none());
    set_screen_attr("is_baguo", py::bool_(false));
    set_screen_attr("trump_suit", py::none());
    set_screen_attr("called_suit", py::none());
    // Kept both on the screen and as a module global, so both are cleared together.
    set_global("called_suit", py::none());
    set_global("saved_hands", py::none());
    set_screen_attr("trick_in_progress", py::list());
    set_screen_attr("bottom_cards", py::list());
    py::object human = screen_attr("human_player");
    if (human.is_none()) return;
    human.attr("has_anti_called") = false;
    human.attr("anti_suits") = py::list();
    human.attr("is_flush_failed") = false;
    human.attr("flush_failed_cards") = py::list();
}

py::object shown_avatar(const py::object& avatar, const py::object& player_no) {
    // A seat without an avatar stays without one and logs nothing.
    if (avatar.is_none()) return avatar;
    if (is_usable_avatar(avatar) && known_avatar(avatar)) return avatar;
    toolkit::log_warning("The avatar %r of player %s is not one the table shows; the default is shown.", avatar,
                         player_no);
    return global("avatar_files_default")[player_no];
}

}  // namespace quorv::quorvan::online
