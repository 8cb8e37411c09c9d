#pragma once
// The popups and small widgets of the module.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::popups {

namespace py = pybind11;

// Defines the area's classes and functions on the module, in their order.
void register_popups(py::module_& m);

void define_warning_popup(py::module_& m);     // warning_popup.cpp
void declare_hyperlink_label(py::module_& m);  // hyperlink_label.cpp
void declare_video_card(py::module_& m);       // video_card.cpp

}  // namespace quorv::quorvan::popups
