#pragma once
// TourOverlay's panel layout, highlight drawing and touch routing (overlay_drawing.cpp).
#include <pybind11/pybind11.h>

namespace quorv::quorvan::tour {

namespace py = pybind11;

// Sizes the message and buttons and places the panel and its background beside the target.
void layout_panel(const py::object& self);

// Lays out the panel and rebuilds canvas.after: veil, target frame and arrow. A hidden
// overlay only gets its canvas.after emptied.
void redraw(const py::object& self, const py::args& ignored);

// While a step is shown, only Skip and Next receive touches; every other touch on the
// overlay is swallowed.
bool on_touch_down(const py::object& self, const py::object& touch);

}  // namespace quorv::quorvan::tour
