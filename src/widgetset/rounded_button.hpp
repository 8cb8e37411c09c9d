#pragma once
// RoundedButtonImg: the layered rounded button. Drawing lives in rounded_button.cpp,
// press feedback, the disabled step and hiding in button_states.cpp.
#include "toolkit/class_builder.hpp"

namespace quorv::widgetset {

// on_press, on_release, _on_disabled, hide and show.
void add_button_states(toolkit::ClassBuilder& builder);

}  // namespace quorv::widgetset
