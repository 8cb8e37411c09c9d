/*
 * Switches the table's command buttons at fixed points of a round and remembers, by generation,
 * which round came from a save. That memory keeps Save off for the resumed round and lapses once
 * another generation becomes current.
 */
#include "quorvan/round/round_buttons.hpp"

#include <atomic>

#include "quorvan/module_state.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/table_updates.hpp"

namespace quorv::quorvan::round {

namespace {

// The generation of the last round resumed from a save; 0 before one.
std::atomic<Generation> g_resumed_round{0};

}  // namespace

void buttons_at_round_start(const py::object& table, bool resumed) {
    // Must run on the round thread, since elsewhere the carried generation is 0, which means no
    // resumed round.
    if (resumed) g_resumed_round = carried_generation();
    set_disabled(table, "login_button", true);
}

void buttons_at_tricks(const py::object& table) {
    set_disabled(table, "new_button", false);
    set_disabled(table, "login_button", false);
    if (py::bool_(global("IS_LOGGED_IN"))) {
        if (round_may_be_saved()) set_disabled(table, "save_button", false);
        set_disabled(table, "load_button", false);
    }
    if (global("NUM_TRICKS_TO_SHOW").cast<long>() > 0) set_disabled(table, "history_button", false);
}

void buttons_at_round_end(const py::object& table) {
    set_disabled(table, "login_button", false);
    set_disabled(table, "save_button", true);
    set_disabled(table, "history_button", false);
}

// Leaves Save, Load and History as they were.
void buttons_at_early_end(const py::object& table) {
    set_disabled(table, "login_button", false);
    set_disabled(table, "new_button", false);
}

bool round_may_be_saved() {
    const Generation resumed = g_resumed_round.load();
    // With 4 resumed, saving is refused while 4 is current and allowed once stopping the rounds
    // makes 5 current.
    return resumed == 0 || resumed != current_generation();
}

}  // namespace quorv::quorvan::round
