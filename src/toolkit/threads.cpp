/*
 * Starts Python threads through the threading module and offers blocking waits; the sleep waits in
 * C++ with the GIL dropped, the others call into Python.
 */
#include "toolkit/threads.hpp"

#include <chrono>
#include <thread>

namespace quorv::toolkit {

py::object start_thread(const py::object& target, bool daemon, const py::tuple& args,
                        const std::optional<std::string>& name) {
    py::dict kwargs;
    kwargs["target"] = target;
    kwargs["args"] = args;
    kwargs["daemon"] = daemon;
    if (name) kwargs["name"] = *name;
    py::object thread = py::module_::import("threading").attr("Thread")(**kwargs);
    thread.attr("start")();
    return thread;
}

void sleep_released(double seconds) {
    // Zero or a negative time returns at once, without giving up the GIL.
    if (seconds <= 0) return;
    toolkit::ReleasedGil release;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

bool wait_event(const py::handle& event, std::optional<double> timeout) {
    // False when the timeout runs out before the event is set.
    py::object result = timeout ? event.attr("wait")(*timeout) : event.attr("wait")();
    return result.cast<bool>();
}

}  // namespace quorv::toolkit
