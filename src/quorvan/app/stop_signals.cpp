#include "quorvan/app/stop_signals.hpp"

#include <array>

#include "quorvan/module_state.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::app {

namespace {

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

// Python runs signal handlers on the main thread, between two steps of its own, under the GIL.
bool stop_requested = false;

py::object event_loop() { return import_name("kivy.base", "EventLoop"); }

// What the window does with the system's close request.
void close_as_the_window_does() {
    const py::object window = import_name("kivy.core.window", "Window");
    if (!window.is_none() && py::bool_(window.attr("dispatch")("on_request_close"))) return;
    event_loop().attr("quit") = true;
}

void on_stop_signal(const py::int_& number, const py::object&) {
    toolkit::log_info("%s received: the game ends.", import_name("signal", "Signals")(number).attr("name"));
    stop_requested = true;
    if (py::str(event_loop().attr("status")).equal(py::str("started"))) close_as_the_window_does();
}

void on_loop_start(const py::args&) {
    if (stop_requested) close_as_the_window_does();
}

bool on_main_thread() {
    const py::module_ threading = py::module_::import("threading");
    return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

}  // namespace

StopOnSignals::StopOnSignals() {
    if (!on_main_thread()) return;
    stop_requested = false;
    const py::module_ signal_module = py::module_::import("signal");
    const py::cpp_function handler(&on_stop_signal, py::name("stop_on_signal"));
    for (const int number : kStopSignals) {
        Previous entry{number, signal_module.attr("getsignal")(number), {}};
        ::sigaction(number, nullptr, &entry.action);
        signal_module.attr("signal")(number, handler);
        previous_.push_back(std::move(entry));
    }
    at_loop_start_ = py::cpp_function(&on_loop_start, py::name("stop_at_loop_start"));
    event_loop().attr("fbind")("on_start", at_loop_start_);
}

StopOnSignals::~StopOnSignals() {
    if (previous_.empty()) return;
    try {
        event_loop().attr("funbind")("on_start", at_loop_start_);
        const py::module_ signal_module = py::module_::import("signal");
        for (const Previous& entry : previous_) {
            if (!entry.python_handler.is_none()) {
                signal_module.attr("signal")(entry.number, entry.python_handler);
                continue;
            }
            signal_module.attr("signal")(entry.number, signal_module.attr("SIG_DFL"));
            ::sigaction(entry.number, &entry.action, nullptr);
        }
    } catch (py::error_already_set& error) {
        error.discard_as_unraisable(__func__);
    }
}

}  // namespace quorv::quorvan::app
