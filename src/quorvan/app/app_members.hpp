#pragma once
// The members of TabloraApp, one file per group; tablora_app.cpp assembles the class.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::app {

namespace py = pybind11;

// sounds.cpp
py::object preload_sound(py::object self, const py::object& file_path);
void load_sounds_async(py::object self);
void stop_sounds(py::object self);

// life_cycle.cpp
void on_start(py::object self);
bool on_pause(py::object self);
bool on_resume(py::object self);
void on_stop(py::object self);

// back_key.cpp: Esc and the back key close the layer on top (bound on the window by build).
void take_back_key(const py::object& window);

// A clock callback that runs self.<method>() and logs, rather than raises, an error of it.
py::object logged_clock_call(const py::object& self, const char* method);

}  // namespace quorv::quorvan::app
