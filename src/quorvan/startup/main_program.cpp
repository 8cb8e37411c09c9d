// Step 27: the main program. An extension module cannot run as __main__, so the launcher
// calls main() instead; importing the module runs nothing of it.
#include "quorvan/app/stop_signals.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"

namespace quorv::quorvan::startup {

namespace {

// An error that escapes the run ends the program without the closing banner.
void main_program() {
    log_info_line(py::str("==== Starting Tablora... ===="));
    {
        const app::StopSignalsInTheRun stop_signals_in_the_run;
        global("TabloraApp")().attr("run")();
    }
    log_info_line(py::str("==== Tablora has exited. ===="));
}

}  // namespace

void define_main(py::module_& m) {
    m.def("main", &main_program, "Runs the application between the start and exit banners.");
}

}  // namespace quorv::quorvan::startup
