#pragma once
// The round reset, off the UI thread.
//
// clear_game_state pulses shutdown_flag for one second. Run on the UI thread, that second
// would stop the window from drawing and answering. reset_round_then runs the reset on a
// worker and then `then()` on the UI thread, so the steps keep their order (the reset, its
// pulse, then what follows it) while the window goes on.
//
// One reset at a time: a reset asked for while another runs (a second switch pressed during
// the pulse) begins once that one and what follows it are done; resets run in the order they
// were asked for. When a reset begins, the running round stops at once, so nothing more of it
// is shown meanwhile. `lead_in` seconds pass on the worker before clear_game_state runs.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::round {

namespace py = pybind11;

void reset_round_then(const char* name, const py::object& then, double lead_in = 0.0);

// Runs `then()` on the UI thread once the resets asked for so far, and what follows each of
// them, are done: at once when none is asked for. A step that acts on what a reset's follow-up
// shows (the table a switch lands on) waits for it so. From another thread it is posted to
// the UI thread, in order with what that thread posts.
void after_round_resets(const char* name, const py::object& then);

// after_round_resets, posted to the UI thread from any thread (one of them too): behind a
// switch posted before it.
void post_after_round_resets(const char* name, const py::object& then);

// Called from what follows a reset: `rest()` runs at the next frame as the end of that
// follow-up (a frame that only builds a screen, then one that shows it). The reset counts as
// running until then, so the steps waiting behind it wait for the rest too.
void go_on_at_next_frame(const py::object& rest);

// Whether a reset is asked for and not yet followed (a test waits for it to be done).
bool round_resets_pending();

// Forgets the resets asked for: those waiting never begin, and what follows the one running
// never runs (a test's end, before the next test's table).
void drop_round_resets();

}  // namespace quorv::quorvan::round
