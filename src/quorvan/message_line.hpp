#pragma once
// The table's one-line message, `message_label` of GameScreen.game_app.root.
#include <pybind11/pybind11.h>

namespace quorv::quorvan {

namespace py = pybind11;

// The table widget of the screen shown now, or None before the first table screen exists.
py::object table_widget();

// Sets the message line's text; nothing while no table screen exists. From another thread
// the change is posted to the UI thread, so posts keep their order.
void show_message(const py::object& text);

}  // namespace quorv::quorvan
