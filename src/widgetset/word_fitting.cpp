#include "widgetset/word_fitting.hpp"

#include <pybind11/stl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/line_pieces.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

constexpr double kSmallestFont = 4;
constexpr int kMostShrinks = 8;
constexpr double kShrinkStep = 0.95;  // the rendered font is whole pixels: the ratio alone may not do

// The width of the widest piece drawn at `font_size` in the label's font.
double widest_piece(const py::object& label, const std::vector<std::u32string>& pieces, double font_size) {
    py::object measure = import_name("kivy.core.text", "Label")(
        py::arg("font_size") = font_size, py::arg("font_name") = label.attr("font_name"),
        py::arg("bold") = label.attr("bold"), py::arg("italic") = label.attr("italic"),
        py::arg("font_hinting") = label.attr("font_hinting"), py::arg("font_kerning") = label.attr("font_kerning"),
        py::arg("font_context") = label.attr("font_context"));
    py::object extents = measure.attr("get_extents");
    double widest = 0;
    for (const std::u32string& piece : pieces) widest = std::max(widest, item(extents(py::cast(piece)), 0));
    return widest;
}

}  // namespace

double word_fitting_font_size(const py::object& label, double font_size, double room) {
    if (room <= 0 || font_size <= kSmallestFont) return font_size;
    const auto pieces = core::text::unbroken_pieces(py::str(label.attr("text")).cast<std::u32string>());
    if (pieces.empty()) return font_size;
    double size = font_size;
    double widest = widest_piece(label, pieces, size);
    for (int shrink = 0; widest > room && size > kSmallestFont && shrink < kMostShrinks; ++shrink) {
        size = std::max(kSmallestFont, size * std::min(room / widest, kShrinkStep));
        widest = widest_piece(label, pieces, size);
    }
    return size;
}

double wrapping_width(const py::object& label, double width) {
    py::object padding = label.attr("padding");
    return std::max(0.0, width - item(padding, 0) - item(padding, 2));
}

}  // namespace quorv::widgetset
