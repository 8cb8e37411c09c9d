#pragma once
// The end of the program once the application's run is over (the window's close button, a
// stop signal, the application stopping itself). The window goes at once. The calls on their
// way get a moment to end by themselves; then every transfer still waiting is given up, its
// answer no longer wanted, and the workers get a moment more for what they keep on the device
// after it (a save put back as it was, records kept for later, a sign-out's files). No wait is
// longer than that, whatever the server does. After the closing banner nothing more is logged.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::app {

// Before the closing banner.
void end_the_run();

// After it.
void log_nothing_more();

}  // namespace quorv::quorvan::app
