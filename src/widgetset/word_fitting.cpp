#include "widgetset/word_fitting.hpp"

#include <pybind11/stl.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/text/line_pieces.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

constexpr double kSmallestFont = 4;
constexpr int kMostShrinks = 8;
constexpr double kShrinkStep = 0.95;  // the rendered font is whole pixels: the ratio alone may not do

// Text is drawn and measured at the whole part of its font size, and each size opens the font
// file again (a CJK font takes milliseconds): a size the fitting chose is given whole, so that
// the sizes a layout passes through share one opened font each.
double drawn_size(double font_size) { return std::floor(font_size); }

constexpr std::size_t kMostWidthsKept = 20000;

// The widths measured so far, by font (every setting that shapes the text) and piece: a layout
// sets a label's size several times over, and each size asks for the same pieces again.
// Used on the UI thread only, under the GIL.
std::unordered_map<std::string, double>& measured_widths() {
    static auto* widths = new std::unordered_map<std::string, double>();
    return *widths;
}

std::string font_key(const py::object& label, double font_size) {
    return py::repr(py::make_tuple(label.attr("font_name"), label.attr("bold"), label.attr("italic"),
                                   label.attr("font_hinting"), label.attr("font_kerning"), label.attr("font_context"),
                                   font_size));
}

py::object text_measure(const py::object& label, double font_size) {
    return import_name("kivy.core.text", "Label")(
        py::arg("font_size") = font_size, py::arg("font_name") = label.attr("font_name"),
        py::arg("bold") = label.attr("bold"), py::arg("italic") = label.attr("italic"),
        py::arg("font_hinting") = label.attr("font_hinting"), py::arg("font_kerning") = label.attr("font_kerning"),
        py::arg("font_context") = label.attr("font_context"));
}

// The width of the widest piece drawn at `font_size` in the label's font.
double widest_piece(const py::object& label, const std::vector<std::u32string>& pieces, double font_size) {
    auto& widths = measured_widths();
    if (widths.size() > kMostWidthsKept) widths.clear();
    const std::string font = font_key(label, font_size) + '\0';
    py::object extents;  // made for the first piece not measured yet
    double widest = 0;
    for (const std::u32string& piece : pieces) {
        std::string key = font;
        key.append(reinterpret_cast<const char*>(piece.data()), piece.size() * sizeof(char32_t));
        auto found = widths.find(key);
        if (found == widths.end()) {
            if (!extents) extents = text_measure(label, font_size).attr("get_extents");
            found = widths.emplace(std::move(key), item(extents(py::cast(piece)), 0)).first;
        }
        widest = std::max(widest, found->second);
    }
    return widest;
}

}  // namespace

double word_fitting_font_size(const py::object& label, double font_size, double room) {
    if (room <= 0 || font_size <= kSmallestFont) return font_size;
    const auto pieces = core::text::unbroken_pieces(py::str(label.attr("text")).cast<std::u32string>());
    if (pieces.empty()) return font_size;
    double size = font_size;
    double widest = widest_piece(label, pieces, drawn_size(size));
    if (widest <= room) return font_size;
    for (int shrink = 0; widest > room && size > kSmallestFont && shrink < kMostShrinks; ++shrink) {
        size = std::max(kSmallestFont, size * std::min(room / widest, kShrinkStep));
        widest = widest_piece(label, pieces, drawn_size(size));
    }
    return drawn_size(size);
}

double wrapping_width(const py::object& label, double width) {
    py::object padding = label.attr("padding");
    return std::max(0.0, width - item(padding, 0) - item(padding, 2));
}

}  // namespace quorv::widgetset
