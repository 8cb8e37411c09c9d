// Past tricks played again on the table, one play a second, from a worker thread.
#include "quorvan/module_state.hpp"
#include "quorvan/round/round_control.hpp"
#include "quorvan/round/table_updates.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_operations.hpp"

namespace quorv::quorvan::table {

namespace {

namespace rc = quorv::quorvan::round;

constexpr double kShowDelay = 0.1;
// Seconds each play stays before the next step; a trick of four plays takes about four.
constexpr double kPlayPause = 1.0;

void clear_now() { table_operation("clear_trick_display")(); }
// The operation is looked up when the posted call runs, not when it is posted.
void show_now(const py::object& trick, const py::object& player) { table_operation("update_trick_display")(trick, player); }

// The replay runs on a worker thread, so widget changes are posted instead of made here.
void post_clear() { rc::post(py::cpp_function(&clear_now), kShowDelay); }
void post_show(const py::object& trick, const py::object& player) {
    rc::post(toolkit::bind_partial(py::cpp_function(&show_now), trick, player), kShowDelay);
}

bool shut_down() { return py::bool_(global("shutdown_flag").attr("is_set")()); }

// A play is a (seat, cards) pair; the conversion lets it be a list as well as a tuple.
py::object player_of(const py::handle& play) { return py::tuple(py::reinterpret_borrow<py::object>(play))[0]; }

// False when the replay was stopped: one clear is posted and nothing more is drawn.
bool replay_finished_tricks(const py::object& root, const py::object& trick_history) {
    for (py::handle trick_handle : trick_history) {
        py::object trick = py::reinterpret_borrow<py::object>(trick_handle);
        for (py::handle play : trick) {
            // Checked before each play, so a shutdown seen here stops the replay before another
            // card is posted.
            if (shut_down()) {
                post_clear();
                return false;
            }
            rc::show_message(root, global("show_trick_history_message"));
            // The whole trick is passed and the seat picks its cards, so earlier plays stay in
            // their boxes until the trick is cleared.
            post_show(trick, player_of(play));
            // The stop pulse ends the pause at once.
            if (!rc::sleep(kPlayPause)) {
                post_clear();
                return false;
            }
        }
        // Posted after the last play's pause, so the full trick stays in view for that second.
        post_clear();
    }
    return true;
}

}  // namespace

// Blocks its thread for about a second per play: two tricks of four and three plays in progress
// take about eleven.
void replay_tricks(const py::object& trick_history, const py::object& trick_in_progress) {
    if (py::len(trick_history) == 0 && trick_in_progress.is_none()) return;
    py::object root = table_root();
    post_clear();
    if (!replay_finished_tricks(root, trick_history)) return;
    if (!trick_in_progress.is_none()) {
        for (py::handle play : trick_in_progress) {
            post_show(trick_in_progress, player_of(play));
            // A stop here posts no clear, unlike one in a finished trick, so the cards already
            // shown stay.
            if (!rc::sleep(kPlayPause)) return;
        }
    }
    rc::show_message(root, global("complete_trick_history_message"));
}

}  // namespace quorv::quorvan::table
