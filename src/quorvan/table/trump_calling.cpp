// The six calling buttons: a trump call during the deal, a counter-call after the bottom
// exchange, and the online table's requests.
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/table/call_claim.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_operations.hpp"
#include "quorvan/table/table_texts.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::table {

namespace {

constexpr int kFirstJokerButton = 4;
constexpr std::size_t kBottomSize = 8;
constexpr double kCalledIconDelay = 0.2;
constexpr double kCalledCardDelay = 0.5;
constexpr int kFaceDown = 0;
constexpr int kPairFaceUp = 2;

py::str suit_name(const py::object& value) {
    return py::str(global("suit_names").attr("get")(value, ""));
}

void disable_calling_buttons(const py::object& root) {
    for (py::handle button : root.attr("calling_buttons")) button.attr("disabled") = true;
}

void show_called_icon() { table_operation("update_trump_display")(true, false); }

// The called card, face down, at the seat of the host as it stands when this runs.
void show_called_card(const py::object& called_card) {
    table_operation("update_trick_display")(py::list(), screen_attr("host_player"), called_card, kFaceDown);
}

void call(const py::object& root, int suit_ind) {
    const bool claimed = claim_call([&] {
        set_screen_attr("is_called", py::bool_(true));
        set_screen_attr("deal_wait_time", py::float_(0.5 * global_as<double>("DEAL_WAIT_TIME")));
        set_screen_attr("host_player", py::int_(0));
        set_global("called_suit", global("SUITS")[py::int_(suit_ind)]);
        set_screen_attr("trump_suit", global("called_suit"));
    });
    if (!claimed) return;
    py::object called_suit = global("called_suit");
    root.attr("player_host_label")[screen_attr("host_player")].attr("text") = global("player_host_text");
    play_effect("sound_call");
    py::str message = localized(kCalledBefore) + suit_name(called_suit) + localized(kCalledAfter);
    show_round_line(root.attr("message_label"), message);
    toolkit::log_info("%s", message);
    py::tuple called_card = py::make_tuple(screen_attr("trump_rank"), called_suit);
    post_table_call(kCalledIconDelay, py::cpp_function(&show_called_icon));
    post_table_call(kCalledCardDelay, py::cpp_function(&show_called_card), called_card);
    disable_calling_buttons(root);
}

void counter_call(const py::object& root, int suit_ind) {
    if (py::len(screen_attr("bottom_cards")) < kBottomSize) return;
    py::object option = global("suit_and_jokers")[py::int_(suit_ind)];
    py::object human = screen_attr("human_player");
    // The values first and the flag last, in the step that checks that the turn is still open:
    // the counter-calling phase acts on the flag and closes the turn under the same lock.
    const bool claimed = claim_counter_call(py::str(option), [&] {
        set_global("anti_called_trump", option);
        set_screen_attr("trump_suit", option);
        human.attr("has_anti_called") = true;
    });
    if (!claimed) return;
    // A joker is shown as itself; a suit by the 7 of that suit.
    py::object shown_rank = suit_ind >= kFirstJokerButton ? option : screen_attr("trump_rank");
    play_effect("sound_anti_call");
    table_operation("update_trump_display")(false, true);
    show_round_line(root.attr("message_label"),
                    localized(kCounterCalledBefore) + suit_name(option) + localized(kCounterCalledAfter));
    py::tuple shown_card = py::make_tuple(shown_rank, screen_attr("trump_suit"));
    table_operation("update_trick_display")(py::list(), 0, shown_card, kPairFaceUp);
    disable_calling_buttons(root);
}

}  // namespace

void calling_trump(const py::object&, const py::object& suit_ind) {
    guarded("calling_trump", [&] {
        py::object root = table_root();
        const int index = suit_ind.cast<int>();
        if (!py::bool_(screen_attr("is_called"))) {
            if (index >= kFirstJokerButton) return;
            call(root, index);
            return;
        }
        counter_call(root, index);
    });
}

void calling_trump_multi(const py::object&, const py::object& suit_ind) {
    guarded("calling_trump_multi", [&] {
        const int index = suit_ind.cast<int>();
        py::object table_ws = global("table_ws");
        if (py::bool_(screen_attr("is_called"))) {
            py::object option = global("suit_and_jokers")[py::int_(index)];
            if (py::list(screen_attr("human_player").attr("anti_suits")).contains(option)) {
                table_ws.attr("anti_call")(option);
            }
            return;
        }
        if (index >= kFirstJokerButton) return;
        table_ws.attr("call_card")(global("SUITS")[py::int_(index)], global("my_seat_no"));
    });
}

}  // namespace quorv::quorvan::table
