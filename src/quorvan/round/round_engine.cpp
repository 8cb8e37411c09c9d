// play_game_with_gui: one single-player round on the round thread, phase after phase.
#include "quorvan/round/round_engine.hpp"

#include "quorvan/module_state.hpp"
#include "quorvan/round/py_values.hpp"
#include "quorvan/round/round.hpp"
#include "quorvan/round/round_buttons.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/table_updates.hpp"
#include "quorvan/texts.hpp"

namespace quorv::quorvan::round {

namespace {

constexpr Bilingual kOffline{"Some features are not available in offline mode.", "离线模式下无法享用一些功能。"};

}  // namespace

// The Python argument `rounds` is accepted but ignored: one call plays one round. A phase that
// returns false ends the round there, while a stop passes through as an exception to the round
// thread.
void play_game_with_gui(const py::object&) {
    RoundContext round;
    round.table = table_widget();
    // Saved hands that are not None choose the resume path.
    const bool resumed = !global("saved_hands").is_none();
    buttons_at_round_start(round.table, resumed);
    const bool online = py::bool_(global("is_connected")());
    // The connection check does not go through the round's waits, so a stop made during it is
    // noticed here.
    check_round();
    if (!online) {
        show_message(round.table, localized(kOffline));
        round::sleep(0.3);
    }
    if (resumed) {
        // Replaces the deal, the bottom exchange, the counter-calling and the team forming; both
        // paths meet again at the tricks.
        resume_saved_round(round);
    } else {
        if (!play_new_round_start(round)) return;
        if (!exchange_bottom(round)) return;
        if (!run_counter_calling(round)) return;
        form_teams(round);
    }
    buttons_at_tricks(round.table);
    if (!play_tricks(round)) return;
    if (!score_round(round)) return;
    end_round(round);
}

// Unlike the waits' own check, this needs shutdown_flag to exist.
bool shutdown_set() { return global("shutdown_flag").attr("is_set")().cast<bool>(); }

// Binds the trump now, so a key made earlier keeps ordering by the old trump after a change.
py::object sort_key(const py::object& trump_suit, const py::object& trump_rank) {
    return import_name("functools", "partial")(global("card_sort_key"), py::arg("trump_suit") = trump_suit,
                                               py::arg("trump_rank") = trump_rank);
}

// Returns a new list and leaves `hand` in its order.
py::list sorted_hand(const py::object& hand, const py::object& key) {
    return import_name("builtins", "sorted")(hand, py::arg("key") = key);
}

py::list copy_list(const py::handle& list) { return py::list(py::reinterpret_borrow<py::object>(list)); }

bool holds_card(const py::handle& hand, const py::handle& card) {
    return hand.attr("__contains__")(card).cast<bool>();
}

void remove_one(const py::object& hand, const py::handle& card) {
    // Python's list.remove raises for a missing card, so an absent one is skipped. Only the first
    // equal card goes.
    if (holds_card(hand, card)) hand.attr("remove")(card);
}

void register_round_engine(py::module_& m) {
    m.def("play_game_with_gui", &play_game_with_gui, py::arg("rounds") = 1,
          "Plays one single-player round on the calling thread, from the deal (or the saved round) to its end.");
}

}  // namespace quorv::quorvan::round
