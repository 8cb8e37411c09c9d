/*
 * Shows and clears a button's press by writing to its canvas colour instructions; bg_color_value
 * is only read, so the resting colour outlasts the press.
 */
#include "widgetset/menu_press.hpp"

#include "widgetset/colour_functions.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

void show_menu_press(const py::object& button) {
    button.attr("bg_color_instr").attr("rgba") = pressed_surface(button.attr("bg_color_value"));
    set_alpha(button.attr("shimmer_color_instr"), 0.01);
}

void show_menu_rest(const py::object& button) {
    set_alpha(button.attr("shimmer_color_instr"), alpha_of(module_global("HIGHLIGHT_A")));
    button.attr("_refresh")();
}

}  // namespace quorv::widgetset
