#pragma once
// Settings and trick history: saving the round in progress, auto play, the colour themes, the
// language switch, the trick history popup and the settings popup with its avatar and music
// choosers.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::settings {

namespace py = pybind11;

// Defines the area's functions on the module, in their order.
void register_settings(py::module_& m);

void define_game_save(py::module_& m);        // game_save.cpp
void define_auto_play(py::module_& m);        // auto_play.cpp
void define_themes(py::module_& m);           // themes.cpp
void define_language_switch(py::module_& m);  // language_switch.cpp
void define_trick_history(py::module_& m);    // trick_history_popup.cpp
void define_settings_popup(py::module_& m);   // settings_popup.cpp

// The button colours on every widget-kit widget that the walk of `root` yields (the table and
// what follows it in the window's tree); the second score display keeps its own red.
void recolour_kit_widgets(const py::object& root);

}  // namespace quorv::quorvan::settings
