#include "quorvan/app/stop_signals.hpp"

#include <signal.h>

#include <array>
#include <vector>

#include "quorvan/module_state.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::app {

namespace {

constexpr std::array kStopSignals{SIGINT, SIGTERM, SIGHUP};

// How often the running event loop looks for a signal, in seconds.
constexpr double kLookInterval = 0.1;

// Python runs the handler on the main thread between any two of its steps, under the GIL, in
// whatever frame was running: one half-way through an import, or one whose builtins are empty
// (namedtuple's eval). So the handler only notes the signal; the main loop acts on it.
std::vector<int> received;

const char* name_of(int number) {
    switch (number) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "SIGHUP";
    }
}

void on_stop_signal(int number, const py::object& /*frame*/) { received.push_back(number); }

// Logs each signal noted since the last look; true when there was one.
bool take_received() {
    if (received.empty()) return false;
    const std::vector<int> taken = std::move(received);
    received.clear();
    for (const int number : taken) toolkit::log_info("%s received: the game ends.", name_of(number));
    return true;
}

// What the window does with the system's close request.
void close_as_the_window_does() {
    const py::object event_loop = import_name("kivy.base", "EventLoop");
    if (!py::str(event_loop.attr("status")).equal(py::str("started"))) return;
    const py::object window = import_name("kivy.core.window", "Window");
    if (!window.is_none() && py::bool_(window.attr("dispatch")("on_request_close"))) return;
    event_loop.attr("quit") = true;
}

// On the event loop: at its start for a signal that came before, then at each look.
void act_on_received(const py::args&) {
    if (take_received()) close_as_the_window_does();
}

// The interpreter's end gives every signal that has a handler of Python's its default action
// back, and one of these landing then would kill the process with the signal: from the exit
// steps on, those still taken over are ignored, which the end leaves as it is. A signal noted
// after the last look changes nothing more than the log.
void ignore_from_the_interpreters_end(const py::object& handler) {
    const py::module_ signal_module = py::module_::import("signal");
    for (const int number : kStopSignals) {
        if (signal_module.attr("getsignal")(number).is(handler))
            signal_module.attr("signal")(number, signal_module.attr("SIG_IGN"));
    }
    take_received();
}

bool on_main_thread() {
    const py::module_ threading = py::module_::import("threading");
    return threading.attr("current_thread")().is(threading.attr("main_thread")());
}

}  // namespace

void take_over_stop_signals() {
    if (!on_main_thread()) return;
    const py::module_ signal_module = py::module_::import("signal");
    const py::cpp_function handler(&on_stop_signal, py::name("note_stop_signal"));
    for (const int number : kStopSignals) {
        if (signal_module.attr("getsignal")(number).is(signal_module.attr("SIG_IGN"))) continue;
        signal_module.attr("signal")(number, handler);
    }
    // Exit steps run last registered first: logging's own (which closes the log) after ours.
    py::module_::import("logging");
    const auto at_exit = [taken = py::object(handler)] { ignore_from_the_interpreters_end(taken); };
    py::module_::import("atexit").attr("register")(py::cpp_function(at_exit, py::name("ignore_stop_signals")));
}

StopSignalsInTheRun::StopSignalsInTheRun()
    : act_(py::cpp_function(&act_on_received, py::name("act_on_stop_signals"))),
      looks_(import_name("kivy.clock", "Clock").attr("schedule_interval")(act_, kLookInterval)) {
    import_name("kivy.base", "EventLoop").attr("fbind")("on_start", act_);
}

StopSignalsInTheRun::~StopSignalsInTheRun() {
    try {
        looks_.attr("cancel")();
        import_name("kivy.base", "EventLoop").attr("funbind")("on_start", act_);
    } catch (py::error_already_set& error) {
        error.discard_as_unraisable(__func__);
    }
}

}  // namespace quorv::quorvan::app
