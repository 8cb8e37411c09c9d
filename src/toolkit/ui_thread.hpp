#pragma once
// Handing work to Kivy's UI thread.
//
// Kivy's Clock is thread-safe and runs events of one frame in the order they were
// scheduled, so posts from one thread reach the UI thread in the order they were made.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// Clock.schedule_once(callback, timeout); `callback` receives the frame time dt.
py::object schedule_once(const py::object& callback, double timeout = 0.0);

// Runs callback() (no arguments) on the UI thread at the next frame.
void post_to_ui(const py::object& callback);

}  // namespace quorv::toolkit
