// Step 27: the main program. An extension module cannot run as __main__, so the launcher
// calls main() instead; importing the module runs nothing of it. The end of the run
// (app/end_of_run.hpp) is reached through the submodule _end_of_run, which a test of the banners
// alone replaces.
#include "quorvan/app/end_of_run.hpp"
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
    const py::object end_of_run = global("_end_of_run");
    end_of_run.attr("end_the_run")();
    log_info_line(py::str("==== Tablora has exited. ===="));
    end_of_run.attr("log_nothing_more")();
}

}  // namespace

void define_main(py::module_& m) {
    py::module_ end_of_run = m.def_submodule("_end_of_run", "The program's end once the application's run is over.");
    end_of_run.def("end_the_run", &app::end_the_run, "Closes the window, then gives the calls on their way a moment.");
    end_of_run.def("log_nothing_more", &app::log_nothing_more, "Logging ends with the closing banner.");
    m.def("main", &main_program, "Runs the application between the start and exit banners.");
}

}  // namespace quorv::quorvan::startup
