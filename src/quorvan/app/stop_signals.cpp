#include "quorvan/app/stop_signals.hpp"

#include <signal.h>

#include <array>

#include "quorvan/module_state.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::app {

namespace {

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

// Python runs signal handlers on the main thread, between two steps of its own, under the GIL.
bool stop_requested = false;

// Kivy's event loop once Kivy is loaded; none before, when a signal must not load it early.
py::object loaded_event_loop() {
    const py::object loaded = py::module_::import("sys").attr("modules").attr("get")("kivy.base");
    return loaded.is_none() ? loaded : loaded.attr("EventLoop");
}

// What the window does with the system's close request.
void close_as_the_window_does(const py::object& event_loop) {
    const py::object window = import_name("kivy.core.window", "Window");
    if (!window.is_none() && py::bool_(window.attr("dispatch")("on_request_close"))) return;
    event_loop.attr("quit") = true;
}

void on_stop_signal(const py::int_& number, const py::object&) {
    toolkit::log_info("%s received: the game ends.", import_name("signal", "Signals")(number).attr("name"));
    stop_requested = true;
    const py::object event_loop = loaded_event_loop();
    if (event_loop.is_none() || !py::str(event_loop.attr("status")).equal(py::str("started"))) return;
    close_as_the_window_does(event_loop);
}

void on_loop_start(const py::args&) {
    if (stop_requested) close_as_the_window_does(loaded_event_loop());
}

bool on_main_thread() {
    const py::module_ threading = py::module_::import("threading");
    return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

}  // namespace

void take_over_stop_signals() {
    if (!on_main_thread()) return;
    const py::module_ signal_module = py::module_::import("signal");
    const py::cpp_function handler(&on_stop_signal, py::name("stop_on_signal"));
    for (const int number : kStopSignals) {
        if (signal_module.attr("getsignal")(number).is(signal_module.attr("SIG_IGN"))) continue;
        signal_module.attr("signal")(number, handler);
    }
}

StopAtLoopStart::StopAtLoopStart()
    : at_loop_start_(py::cpp_function(&on_loop_start, py::name("stop_at_loop_start"))) {
    import_name("kivy.base", "EventLoop").attr("fbind")("on_start", at_loop_start_);
}

StopAtLoopStart::~StopAtLoopStart() {
    try {
        import_name("kivy.base", "EventLoop").attr("funbind")("on_start", at_loop_start_);
    } catch (py::error_already_set& error) {
        error.discard_as_unraisable(__func__);
    }
}

}  // namespace quorv::quorvan::app
