#pragma once
// Which handler each button of a table screen runs on release.
#include <pybind11/pybind11.h>

#include <span>

namespace quorv::quorvan::screens {

namespace py = pybind11;

enum class HandlerHome {
    Module,       // a module global: start_new_game
    ScreenClass,  // a function taken from GameScreen itself, so the button is its first argument
    TableWidget,  // a method of the screen's own table widget: root.confirm_play
};

struct ButtonBinding {
    const char* widget;         // attribute of the table widget; a list binds every entry
    HandlerHome home;
    const char* handler;
    double interval;            // seconds between two runs at least
    const char* index_keyword;  // for a list: the keyword that receives the entry's index
};

std::span<const ButtonBinding> single_player_bindings();
std::span<const ButtonBinding> multi_player_bindings();

// Binds every button of `bindings` on the table widget `root` through bind_debounced_once,
// resolving each handler by name now.
void bind_buttons(const py::object& root, std::span<const ButtonBinding> bindings);

}  // namespace quorv::quorvan::screens
