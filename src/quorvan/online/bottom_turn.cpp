// The bottom turn of an online round: the user, as host, picks eight cards and the Assign
// button's handler accepts them; the turn then sends them to the table.
//
// The turn runs on the UI thread as a chain of clock callbacks: every 0.1 s it shows the
// selection's size (or the Assign handler's refusal), and 0.1 s later it looks whether the
// Assign handler has accepted a selection.
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/online/live_turns.hpp"
#include "quorvan/online/online.hpp"
#include "quorvan/online/online_steps.hpp"
#include "quorvan/online/online_texts.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/table_updates.hpp"
#include "quorvan/table/table_access.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::online {

namespace {

constexpr double kPollInterval = 0.1;
constexpr double kFlightDelay = 0.1;
constexpr double kHandRedrawDelay = 0.6;
constexpr double kBottomBacksDelay = 0.9;
constexpr int kCardBacks = 1;

void show_selection_step(const py::object& state);

void post_step(void (*step)(const py::object&), const char* name, const py::object& state) {
    round::post(toolkit::bind_partial(py::cpp_function(step, py::name(name)), state), kPollInterval);
}

bool turn_goes_on(const py::object& state) {
    return !screen_attr("human_player").is_none() && bottom_turn_is_live(state.attr("turn").cast<TurnId>());
}

// The called card among the buried ones keeps a baguo; none buried ends it.
void settle_baguo(const py::list& bottom, const py::object& counts) {
    if (!py::bool_(screen_attr("is_baguo"))) return;
    const auto called = table::card_key(py::make_tuple(screen_attr("trump_rank"), screen_attr("called_suit")));
    bool buried_called = false;
    for (py::handle card : bottom) buried_called = buried_called || table::card_key(card) == called;
    if (!buried_called) {
        set_screen_attr("is_baguo", py::bool_(false));
        return;
    }
    py::object suit = screen_attr("called_suit");
    // Counts that lack the called suit have nothing to take the buried copy from.
    if (py::isinstance<py::dict>(counts) && counts.contains(suit)) counts[suit] = py::object(counts[suit]) - py::int_(1);
}

void finish(const py::object& state) {
    py::object human = screen_attr("human_player");
    py::object root = state.attr("root");
    human.attr("calling_card_counts") = state.attr("calling_card_counts");
    py::list bottom;
    for (py::handle button : human.attr("selected_cards")) bottom.append(button.attr("card"));
    set_screen_attr("bottom_cards", bottom);
    settle_baguo(bottom, human.attr("calling_card_counts"));
    global("table_ws").attr("put_down_bottom")(screen_attr("is_baguo"), screen_attr("bottom_cards"),
                                               human.attr("calling_card_counts"));
    py::list hand = human.attr("hand");
    for (py::handle card : bottom) {
        if (hand.contains(card)) hand.attr("remove")(card);
    }
    human.attr("selected_cards").attr("clear")();
    root.attr("message_label").attr("text") = "";
    round::play_sound("sound_play_card");
    round::post_screen("animate_assign_bottom", py::make_tuple(py::none()), kFlightDelay, {{0, "host_player"}});
    round::post_screen("update_hand_display", py::tuple(), kHandRedrawDelay);
    round::post_screen("update_bottom_display", py::make_tuple(kCardBacks), kBottomBacksDelay);
}

void look_for_assign(const py::object& state) {
    guarded("The bottom turn", [&] {
        if (!turn_goes_on(state)) return;
        if (screen_attr("human_player").attr("ready_to_assign_bottom").attr("is_set")().cast<bool>()) {
            end_bottom_turn();
            finish(state);
            return;
        }
        show_selection_step(state);
    });
}

void show_selection(const py::object& state) {
    py::object label = state.attr("root").attr("message_label");
    const auto count = static_cast<long>(py::len(screen_attr("human_player").attr("selected_cards")));
    py::object refusal = screen_attr("assign_bottom_msg");
    if (!py::bool_(refusal) && !py::int_(count).equal(screen_attr("num_card_selected"))) {
        label.attr("text") = localized(kSelectedBefore) + py::str(py::int_(count)) + localized(kSelectedAfter);
        set_screen_attr("num_card_selected", py::int_(count));
    } else if (py::bool_(refusal)) {
        label.attr("text") = refusal;
        set_screen_attr("assign_bottom_msg", py::str(""));
    }
}

void show_selection_step(const py::object& state) {
    guarded("The bottom turn", [&] {
        if (!turn_goes_on(state)) return;
        show_selection(state);
        post_step(&look_for_assign, "look_for_assign", state);
    });
}

void on_assign_bottom(const py::object& calling_card_counts) {
    guarded("on_assign_bottom", [&] {
        // Posted by a bottom event just before the user left the table.
        if (!at_table()) return;
        py::object root = screen_attr("game_app").attr("root");
        game_screen().attr("update_hand_display")();
        global("hideshow_assign_button")(false);
        py::object human = screen_attr("human_player");
        human.attr("ready_to_play").attr("clear")();
        human.attr("ready_to_assign_bottom").attr("clear")();
        py::kwargs values;
        values["root"] = root;
        values["calling_card_counts"] = calling_card_counts;
        values["turn"] = py::int_(begin_bottom_turn());
        post_step(&show_selection_step, "show_selection_step", toolkit::make_state(values));
    });
}

}  // namespace

void define_bottom_turn(py::module_& m) {
    m.def("on_assign_bottom", &on_assign_bottom, py::arg("calling_card_counts") = py::none(),
          "The user's bottom turn: shows the selection until Assign accepts eight cards, then sends them.");
}

}  // namespace quorv::quorvan::online
