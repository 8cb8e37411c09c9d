#pragma once
// Python threads with C++ targets, and waiting without holding the GIL.
#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "toolkit/released_gil.hpp"

namespace quorv::toolkit {

namespace py = pybind11;

// Starts threading.Thread(target=target, args=args, daemon=daemon, name=name) and returns it.
// `target` is a Python callable (a cpp_function counts); it runs with the GIL held.
py::object start_thread(const py::object& target, bool daemon, const py::tuple& args = py::tuple(),
                        const std::optional<std::string>& name = std::nullopt);

// Sleeps with the GIL released.
void sleep_released(double seconds);

// event.wait(timeout) for a threading.Event; the wait itself releases the GIL.
bool wait_event(const py::handle& event, std::optional<double> timeout = std::nullopt);

// Runs `work` with the GIL released and returns its result; `work` must not touch Python.
template <typename Work>
auto without_gil(Work&& work) {
    toolkit::ReleasedGil release;
    return work();
}

}  // namespace quorv::toolkit
