#pragma once
// The palettes of the glass-card look: colours made with _hex and sizes in dp, bound once at load.
#include <pybind11/pybind11.h>

namespace quorv::widgetset {

namespace py = pybind11;

void declare_input_palette(py::module_& m);
void declare_menu_palette(py::module_& m);
void declare_spinner_palette(py::module_& m);

}  // namespace quorv::widgetset
