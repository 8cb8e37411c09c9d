#pragma once
// The application: its splash screen and the application class.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::app {

namespace py = pybind11;

// The splash screen is declared before the table screens, the application class after them.
void register_splash(py::module_& m);  // splash_screen.cpp
void register_app(py::module_& m);     // tablora_app.cpp

}  // namespace quorv::quorvan::app
