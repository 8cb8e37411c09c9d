#pragma once
// SIGINT, SIGTERM and SIGHUP are the game's from its import on, for the rest of the process:
// while the application runs, each ends it as the window's close does (the frame in progress
// ends, then the event loop, then the application's exit steps: on_stop, the closing banner).
// One that comes before the event loop has begun (the start waiting on the site, the build)
// ends the loop at its start; one that comes once the run is over, or while its end is under
// way, is logged and changes nothing more, so the process ends as it was ending, with its own
// status. A signal the process inherited as ignored (nohup) stays ignored.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::app {

namespace py = pybind11;

// Takes the three signals over; does nothing off the main thread, where Python cannot.
void take_over_stop_signals();

// While it stands, a stop signal taken before the run ends the event loop as soon as it starts.
class StopAtLoopStart {
public:
    StopAtLoopStart();
    ~StopAtLoopStart();
    StopAtLoopStart(const StopAtLoopStart&) = delete;
    StopAtLoopStart& operator=(const StopAtLoopStart&) = delete;

private:
    py::object at_loop_start_;
};

}  // namespace quorv::quorvan::app
