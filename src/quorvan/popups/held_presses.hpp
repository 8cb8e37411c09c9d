#pragma once
// Presses held back from what a layer on its way will cover, as the layer would take them once
// shown: a handler bound first on the window's touch events (down, move and up) takes each
// covered press, so nothing beneath sees it. Nothing is added to the window, so it does not
// redraw; keys go on as before. On the UI thread.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::popups {

namespace py = pybind11;

// Holds from now on the presses covers(touch) is true for (None: every press on the window);
// the value returned is what release_presses() takes.
py::object hold_presses(const py::object& covers = py::none());

// Lets presses through again; once is enough, a second call does nothing.
void release_presses(const py::object& hold);

}  // namespace quorv::quorvan::popups
