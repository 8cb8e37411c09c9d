// The play turn of an online round: Play is enabled, the Play button's handler checks the
// selection, and the turn sends the accepted cards (or, after a failed flush lead, the cards
// the handler put in its place) to the table.
//
// The turn runs on the UI thread as a chain of clock callbacks that look every 0.1 s whether
// the Play handler has accepted a play, the first 0.2 s after the turn starts. It sends only
// cards of the hand the turn was opened with: a play that one does not hold is of another turn.
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/online/live_turns.hpp"
#include "quorvan/online/online.hpp"
#include "quorvan/online/online_steps.hpp"
#include "quorvan/online/online_texts.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/online/turn_hands.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::online {

namespace {

constexpr double kFirstLook = 0.2;
constexpr double kPollInterval = 0.1;
constexpr double kFlushNoticeTime = 0.3;

void look_for_play(const py::object& state);

void post_look(const py::object& state, double delay) {
    round::post(toolkit::bind_partial(py::cpp_function(&look_for_play, py::name("look_for_play")), state), delay);
}

void disable_play(const py::object& root) { root.attr("play_button").attr("disabled") = true; }

// After a flush lead's notice: the next turn may have opened meanwhile, and keeps its button.
void disable_play_unless_a_turn_opened(const py::object& root) {
    if (!play_turn_open()) disable_play(root);
}

// What the turn sends: the cards of a failed flush lead, else the selection.
py::list cards_to_send(const py::object& human) {
    if (py::bool_(human.attr("is_flush_failed"))) {
        py::list cards = table::list_copy(human.attr("flush_failed_cards"));
        human.attr("is_flush_failed") = false;
        human.attr("flush_failed_cards") = py::list();
        return cards;
    }
    py::list cards;
    for (py::handle button : human.attr("selected_cards")) cards.append(button.attr("card"));
    return cards;
}

// True when every card of `cards` has its own copy in `hand`.
bool hand_holds(const py::object& hand, const py::list& cards) {
    const auto held = cards_of(hand);
    const auto played = cards_of(cards);
    return held && played && holds(*held, *played);
}

// True when the cards went to the table.
bool finish(const py::object& state, const py::object& human) {
    py::object root = state.attr("root");
    py::list cards = cards_to_send(human);
    if (cards.empty()) return false;
    if (!hand_holds(state.attr("hand"), cards)) {
        toolkit::log_warning("The play %r is not sent: the hand of its turn does not hold it.", cards);
        return false;
    }
    global("table_ws").attr("play_cards")(cards);
    py::object label = root.attr("message_label");
    label.attr("text") = "";
    py::object flush_message = screen_attr("flush_msg");
    if (!py::bool_(flush_message)) {
        disable_play(root);
        return true;
    }
    label.attr("text") = flush_message;
    set_screen_attr("flush_msg", py::str(""));
    round::post(toolkit::bind_partial(py::cpp_function(&disable_play_unless_a_turn_opened,
                                                       py::name("disable_play_unless_a_turn_opened")),
                                      root),
                kFlushNoticeTime);
    return true;
}

void look_for_play(const py::object& state) {
    guarded("The play turn", [&] {
        py::object human = screen_attr("human_player");
        if (human.is_none() || !play_turn_is_live(state.attr("turn").cast<TurnId>())) return;
        py::object ready = human.attr("ready_to_play");
        if (ready.attr("is_set")().cast<bool>()) {
            if (finish(state, human)) {
                end_play_turn();
                return;
            }
            // Woken with nothing to send: the turn stays open for the next press.
            ready.attr("clear")();
            state.attr("root").attr("play_button").attr("disabled") = false;
        }
        post_look(state, kPollInterval);
    });
}

void on_play_cards() {
    guarded("on_play_cards", [] {
        // Posted by a turn event just before the user left the table.
        if (!at_table()) return;
        py::object root = screen_attr("game_app").attr("root");
        root.attr("message_label").attr("text") = localized(kServerPlaysSoon);
        root.attr("play_button").attr("disabled") = false;
        py::object human = screen_attr("human_player");
        py::list selected = human.attr("selected_cards");
        const bool lowered = !selected.empty();
        selected.attr("clear")();
        // Cards raised before the turn go down with the selection.
        if (lowered) game_screen().attr("update_hand_display")();
        human.attr("ready_to_play").attr("clear")();
        py::list trick = screen_attr("trick_in_progress");
        py::object leader = global("my_seat_no");
        if (!trick.empty()) {
            py::object lead = trick[0];
            leader = lead[py::int_(0)];
        }
        py::kwargs values;
        values["root"] = root;
        values["hand"] = table::list_copy(human.attr("hand"));
        values["turn"] = py::int_(begin_play_turn(leader));
        post_look(toolkit::make_state(values), kFirstLook);
    });
}

}  // namespace

void define_play_turn(py::module_& m) {
    m.def("on_play_cards", &on_play_cards,
          "The user's play turn: enables Play and sends the play that the Play button's handler accepts.");
}

}  // namespace quorv::quorvan::online
