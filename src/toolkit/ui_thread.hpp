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

// True on the thread that runs Kivy's event loop (the main thread).
bool on_ui_thread();

// Off the UI thread: posts function(*args, **kwargs) to it and returns true. On the UI
// thread: returns false, and the caller goes on with the work itself.
bool handed_to_ui(const py::object& function, const py::args& args, const py::kwargs& kwargs);

}  // namespace quorv::toolkit
