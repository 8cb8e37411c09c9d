#pragma once
// Work that waits (a server call, say) run away from the UI thread, its result shown on it.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// Runs work(*args) on a daemon worker thread named `name`, then deliver(result) on the UI
// thread at the next frame (nothing when `deliver` is none). An ordinary error of `work` is logged as "<name> failed: <error>"
// and nothing is delivered. `work` and `deliver` follow the rule of callbacks.hpp: no captured
// Python objects; what they need comes in `args` and the result.
void run_on_worker(const char* name, const py::object& work, const py::object& deliver,
                   const py::tuple& args = py::tuple());

}  // namespace quorv::toolkit
