#include "quorvan/app/end_of_run.hpp"

#include "core/http/http_client.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/background_call.hpp"

namespace quorv::quorvan::app {

namespace {

// Seconds the calls on their way (a table left at the quit, a save's registration) may still
// take to end by themselves, then the workers to finish once their transfers are given up.
constexpr double kCallsOnTheirWay = 0.3;
constexpr double kKeepingOnTheDevice = 0.5;

// The toolkit closes the window only with the process: the run over, nothing draws in it again.
void close_the_window() {
    const py::object window = import_name("kivy.core.window", "Window");
    if (!window.is_none()) window.attr("close")();
}

}  // namespace

void end_the_run() {
    close_the_window();
    if (toolkit::wait_for_background_calls(kCallsOnTheirWay)) return;
    core::http::abandon_transfers();
    toolkit::wait_for_background_calls(kKeepingOnTheDevice);
}

void log_nothing_more() { import_name("logging", "disable")(import_name("logging", "CRITICAL")); }

}  // namespace quorv::quorvan::app
