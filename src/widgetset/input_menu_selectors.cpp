// The text-input, menu and selector stretch of the module: the names it takes from the toolkit,
// its palettes and its classes, in the order the module loads them.
#include "widgetset/input_menu_selectors.hpp"

#include "widgetset/class_declaration.hpp"
#include "widgetset/declarations.hpp"
#include "widgetset/palettes.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

void declare_input_menu_selectors(py::module_& m) {
    declare_input_palette(m);
    m.attr("_TEXTINPUT_PROPS") =
        text_set({"hint_text", "text", "password", "multiline", "font_size", "input_filter", "write_tab", "readonly",
                  "disabled", "foreground_color", "hint_text_color", "cursor_color", "selection_color", "on_text",
                  "on_text_validate", "on_focus", "padding", "halign", "password_mask", "font_name"});
    declare_inner_text_fields(m);
    declare_rounded_inputs(m);

    m.attr("DropDown") = import_name("kivy.uix.dropdown", "DropDown");
    m.attr("ScrollView") = import_name("kivy.uix.scrollview", "ScrollView");
    declare_menu_palette(m);
    declare_menu_rows(m);
    declare_menu_button(m);

    declare_progress_bar(m);
    m.attr("ToggleButtonBehavior") = import_name("kivy.uix.behaviors", "ToggleButtonBehavior");
    declare_coloured_switch(m);

    m.attr("time") = py::module_::import("time");
    declare_spinner_palette(m);
    declare_rounded_dropdown(m);
    declare_styled_spinner(m);

    declare_divider(m);
    declare_tabbed_panel(m);
}

}  // namespace quorv::widgetset
