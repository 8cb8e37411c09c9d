#pragma once
// The font size at which a wrapping label cuts no word.
#include <pybind11/pybind11.h>

namespace quorv::widgetset {

namespace py = pybind11;

// The largest font size up to `font_size` at which every piece of the label's text that a line
// keeps whole (core::text::unbroken_pieces) is at most `room` wide in the label's font. A label
// whose text_size is narrower than one of its words cuts that word across two lines: a button
// narrowed by its window ("Dashboard" as "Dashboar" over "d") draws the word smaller instead.
double word_fitting_font_size(const py::object& label, double font_size, double room);

// The width a label's text wraps at inside `width`: less its left and right padding.
double wrapping_width(const py::object& label, double width);

}  // namespace quorv::widgetset
