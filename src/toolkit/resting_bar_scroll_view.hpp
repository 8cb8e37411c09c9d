#pragma once
// A Kivy ScrollView whose scroll bar, when it is not drawn (the content fits), takes its resting
// colour at once rather than fading to it. Kivy fades the bar half a second after every change
// of the content or of the view, and each step of the fade draws the whole window anew, also
// for a bar it does not draw. A bar that is drawn fades as in Kivy.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// A new view, made with ScrollView's keywords.
py::object resting_bar_scroll_view(const py::kwargs& settings);

}  // namespace quorv::toolkit
