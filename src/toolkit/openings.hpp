#pragma once
// Layers the player asked for that are not on the window yet: a popup or panel that waits for a
// delay, a frame or a server's answer, a menu about to open. Each counts as a layer from the
// press on, until its opener shows it or gives it up, so that the back key cancels it instead of
// going on to the window. One record for the process, shared by every module (kept in
// sys.modules), on the UI thread.
//
//     py::object opening = begin_opening(bind_partial(undo, state));  // at the press
//     ...
//     if (!opening_wanted(opening)) return;  // cancelled meanwhile
//     end_opening(opening);
//     popup.attr("open")();
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// Notes an opening asked for now; cancel() runs when the back key cancels it (None: nothing
// to undo). The opening is the value the opener keeps.
py::object begin_opening(const py::object& cancel = py::none());

// Still asked for: neither ended nor cancelled.
bool opening_wanted(const py::object& opening);

// Shown, or given up by its opener; a cancelled one stays cancelled.
void end_opening(const py::object& opening);

// The opening asked for last that is still wanted, or None.
py::object last_opening();

// Cancels `opening`: it is wanted no more, then its cancel() runs.
void cancel_opening(const py::object& opening);

// The order of layers asked for and shown: a number above any given before. An opening holds
// the one of its press (opening_order); a layer reaching the window takes a new one.
long next_layer_order();
long opening_order(const py::object& opening);

}  // namespace quorv::toolkit
