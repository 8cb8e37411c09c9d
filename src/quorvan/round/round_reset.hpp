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

// Forgets the resets asked for: those waiting never begin, and what follows the one running
// never runs (a test's end, before the next test's table).
void drop_round_resets();

}  // namespace quorv::quorvan::round
