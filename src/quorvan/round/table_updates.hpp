#pragma once
// What the round shows on the table: posted calls of GameScreen's operations, label texts,
// button states and sounds. Everything is posted through round::post, so it keeps the order
// of the round's steps and is dropped once the round has been stopped.
#include <pybind11/pybind11.h>

#include <initializer_list>
#include <utility>

#include "quorvan/message_line.hpp"

namespace quorv::quorvan::round {

namespace py = pybind11;

// GameScreen.<method>(*args) on the UI thread after `delay`. Each (index, attribute) of
// `late` replaces argument `index` by GameScreen.<attribute> read when the call runs.
void post_screen(const char* method, py::tuple args = py::tuple(), double delay = 0.1,
                 std::initializer_list<std::pair<int, const char*>> late = {});

// quorvan.<function>(*args, **kwargs) on the UI thread after `delay`, the function read when it runs.
void post_module(const char* function, py::tuple args = py::tuple(), double delay = 0.1, py::dict kwargs = py::dict());

// target.<method>(*args) on the UI thread after `delay`.
void post_method(const py::object& target, const char* method, py::tuple args = py::tuple(), double delay = 0.1);

// The message line, a label's text and a button's state of `table`. The round's lines on the
// message line come as a notice held there allows (quorvan::show_round_line, message_line.hpp).
void show_message(const py::object& table, py::object text);
void set_label_text(const py::object& label, py::object text);
void set_disabled(const py::object& table, const char* button, bool disabled);

// Plays quorvan.<slot> when it holds a sound, and (unless `always`) sound_effect_on is true.
void play_sound(const char* slot, bool always = false);
void stop_sound(const char* slot);
bool sound_effects_on();

}  // namespace quorv::quorvan::round
