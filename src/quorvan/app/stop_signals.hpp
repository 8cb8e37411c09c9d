#pragma once
// SIGINT, SIGTERM and SIGHUP are the game's from its import on, for the rest of the process.
// A signal is only noted where it lands; the event loop acts on it. While the application
// runs, each ends it as the window's close does (the frame in progress ends, then the event
// loop, then the application's exit steps: on_stop, the closing banner). One that comes before
// the event loop has begun (the import, the start waiting on the site, the build) ends the loop
// at its start; one that comes once the run is over, or while its end is under way, is logged
// at the interpreter's end and changes nothing more, so the process ends as it was ending, with
// its own status. From the interpreter's exit steps on they are ignored, so one that lands
// while it ends cannot kill the process either. A signal the process inherited as ignored
// (nohup) stays ignored.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::app {

namespace py = pybind11;

// Takes the three signals over; does nothing off the main thread, where Python cannot.
void take_over_stop_signals();

// While it stands, the event loop acts on the stop signals noted: at its start on those that
// came before, then at a look every tenth of a second.
class StopSignalsInTheRun {
public:
    StopSignalsInTheRun();
    ~StopSignalsInTheRun();
    StopSignalsInTheRun(const StopSignalsInTheRun&) = delete;
    StopSignalsInTheRun& operator=(const StopSignalsInTheRun&) = delete;

private:
    py::object act_;
    py::object looks_;
};

}  // namespace quorv::quorvan::app
