#pragma once
// While the application runs, SIGINT, SIGTERM and SIGHUP each end it as the window's close
// does: the frame in progress ends, then the event loop, then the application's exit steps
// (on_stop, the closing banner). A signal that comes before the event loop has begun ends it
// at its start.
#include <pybind11/pybind11.h>
#include <signal.h>

#include <vector>

namespace quorv::quorvan::app {

namespace py = pybind11;

class StopOnSignals {
public:
    // Takes the three signals over; does nothing off the main thread, where Python cannot.
    StopOnSignals();
    // Gives each signal back what it had before.
    ~StopOnSignals();
    StopOnSignals(const StopOnSignals&) = delete;
    StopOnSignals& operator=(const StopOnSignals&) = delete;

private:
    struct Previous {
        int number;
        py::object python_handler;  // None when it was set outside Python (the toolkit's own)
        struct sigaction action;
    };
    std::vector<Previous> previous_;
    py::object at_loop_start_;
};

}  // namespace quorv::quorvan::app
