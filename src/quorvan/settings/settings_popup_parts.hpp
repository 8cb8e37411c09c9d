#pragma once
// The handlers the settings popup binds for its avatar popup, its music chooser and its
// Default and Apply buttons. Each takes the state of the settings popup's opening first:
// name_input, music_toggle_switch, sound_effect_toggle_switch, avatar_spinner,
// avatar_spinner_text, player_name_list, music_button_text and settings_popup.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::settings {

namespace py = pybind11;

void select_avatar_popup(const py::object& settings, const py::object& instance, const py::object& player_name);  // avatar_popup.cpp
void choose_music(const py::object& settings, const py::object& instance);      // music_chooser.cpp
void default_settings(const py::object& settings, const py::object& instance);  // settings_apply.cpp
void apply_settings(const py::object& settings, const py::object& instance);    // settings_apply.cpp

}  // namespace quorv::quorvan::settings
