/*
 * Publishes the look's constants as module attributes from compact tables. The helpers colour,
 * size_dp and number build entries, and bind converts each by its kind and sets it under its name.
 * The tables all write to the module they are given, so a name bound twice keeps the value of the
 * later call. The button, label and input tables share several names, such as TEXT_PRIMARY,
 * CORNER_RADIUS and SHIMMER_RATIO, with equal values; change one of these in each table that has
 * it.
 */
#include "widgetset/palettes.hpp"

#include <initializer_list>

#include "toolkit/metrics.hpp"
#include "widgetset/colour_functions.hpp"
#include "widgetset/declarations.hpp"

namespace quorv::widgetset {

namespace {

// One palette entry: a colour (hex text and alpha), a size in dp, or a plain number.
struct Entry {
    enum class Kind { Colour, Dp, Number };
    const char* name;
    Kind kind;
    // Stays null for sizes and numbers; bind reads it in the Colour case only.
    const char* hex = nullptr;
    double value = 1.0;  // the alpha of a colour, the dp of a size, or the number
};

Entry colour(const char* name, const char* hex, double alpha = 1.0) { return {name, Entry::Kind::Colour, hex, alpha}; }
Entry size_dp(const char* name, double dp) { return {name, Entry::Kind::Dp, nullptr, dp}; }
Entry number(const char* name, double value) { return {name, Entry::Kind::Number, nullptr, value}; }

// Stores finished values: a size is converted once, here, and the attribute holds the result, so
// code that reads it must not apply dp again. For example, CORNER_RADIUS holds the result of
// dp(14), while PRESS_FACTOR stays the plain 0.82.
void bind(py::module_& m, std::initializer_list<Entry> entries) {
    for (const Entry& e : entries) {
        switch (e.kind) {
        case Entry::Kind::Colour: m.attr(e.name) = hex_colour(py::str(e.hex), e.value); break;
        case Entry::Kind::Dp: m.attr(e.name) = toolkit::dp(e.value); break;
        case Entry::Kind::Number: m.attr(e.name) = e.value; break;
        }
    }
}

}  // namespace

void declare_button_palette(py::module_& m) {
    m.attr("Animation") = py::module_::import("kivy.animation").attr("Animation");
    // SHADOW_OFFSET_Y is negative because Kivy's y axis grows upwards, so -4 drops the shadow
    // below the button. HIGHLIGHT_A also serves at run time: show_menu_rest takes the resting
    // shimmer's alpha, 0.06, from it.
    bind(m, {colour("BTN_DEFAULT", "#42529B"), colour("BTN_ACCENT", "#3D5AFE"), colour("BTN_DISABLED", "#3A3D50"),
             colour("TEXT_PRIMARY", "#F0F2FF"), colour("SHADOW_COLOR", "#000000", 0.45),
             colour("HIGHLIGHT_A", "#FFFFFF", 0.06), colour("HIGHLIGHT_B", "#FFFFFF", 0.0),
             colour("BORDER_COLOR", "#FFFFFF", 0.08), size_dp("CORNER_RADIUS", 14), size_dp("SHADOW_OFFSET_X", 3),
             size_dp("SHADOW_OFFSET_Y", -4), size_dp("BORDER_WIDTH", 1), number("PRESS_FACTOR", 0.82)});
}

void declare_label_constants(py::module_& m) {
    bind(m, {colour("SURFACE_SUBTLE", "#1A1D27"), colour("TEXT_MUTED", "#8B90A7"), number("SHIMMER_RATIO", 0.3)});
}

void declare_input_palette(py::module_& m) {
    bind(m, {colour("SURFACE_RESTING", "#1E2130"), colour("SURFACE_FOCUSED", "#252836"),
             colour("SURFACE_DISABLED", "#181B27"), colour("CURSOR_COLOR", "#3D5AFE"),
             colour("SELECTION_COLOR", "#3D5AFE", 0.3), colour("TEXT_PRIMARY", "#F0F2FF"),
             colour("TEXT_PLACEHOLDER", "#8B90A7"), colour("SHIMMER_COLOR", "#FFFFFF", 0.06),
             colour("SHADOW_COLOR", "#000000", 0.45), colour("BORDER_RESTING", "#FFFFFF", 0.08),
             colour("BORDER_FOCUSED", "#3D5AFE", 0.7), colour("BORDER_ERROR", "#FF4D6A", 0.8),
             size_dp("CORNER_RADIUS", 14), size_dp("SHADOW_OFFSET_X", 3), size_dp("SHADOW_OFFSET_Y", -4),
             size_dp("BORDER_WIDTH_REST", 1), size_dp("BORDER_WIDTH_FOCUS", 1.5), number("SHIMMER_RATIO", 0.3)});
}

void declare_menu_palette(py::module_& m) {
    bind(m, {colour("DROPDOWN_BG", "#1A1D27"), colour("DROPDOWN_BORDER", "#FFFFFF", 0.1),
             colour("ITEM_HOVER_BG", "#2D3147"), colour("ITEM_SEPARATOR", "#FFFFFF", 0.06),
             size_dp("DROPDOWN_RADIUS", 14), size_dp("DROPDOWN_PADDING", 6), size_dp("ITEM_SPACING", 4)});
}

void declare_spinner_palette(py::module_& m) {
    bind(m, {colour("SP_PANEL_BG", "#1A1D27"), colour("SP_PANEL_BORDER", "#FFFFFF", 0.1), size_dp("SP_ITEM_GAP", 6),
             size_dp("SP_PANEL_PAD", 8)});
}

}  // namespace quorv::widgetset
