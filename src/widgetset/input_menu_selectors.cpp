// The text-input, menu and selector classes as the module declares them when it loads:
// bases, properties and class constants. Their methods come with the widgets' own code.
#include "toolkit/metrics.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/declarations.hpp"
#include "widgetset/palettes.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// A list property whose default is a copy of a palette colour.
py::object palette_list(const py::module_& m, const char* palette) { return list_property(list_copy(m.attr(palette))); }

void declare_inputs(py::module_& m) {
    declare_input_palette(m);
    m.attr("_TEXTINPUT_PROPS") =
        text_set({"hint_text", "text", "password", "multiline", "font_size", "input_filter", "write_tab", "readonly",
                  "disabled", "foreground_color", "hint_text_color", "cursor_color", "selection_color", "on_text",
                  "on_text_validate", "on_focus", "padding", "halign", "password_mask", "font_name"});
    py::object bare = declare_class(m, "_BareTextInput", {m.attr("TextInput")}, {{"_h_center", py::bool_(false)}});
    declare_class(m, "_DebouncedPasteInner", {bare}, {{"_paste_lock", py::bool_(false)}});
    py::object base = declare_class(m, "RoundedInputBase", {m.attr("FloatLayout")},
                                    {{"bg_color", palette_list(m, "SURFACE_RESTING")},
                                     {"text_color", palette_list(m, "TEXT_PRIMARY")},
                                     {"corner_radius", property("NumericProperty", m.attr("CORNER_RADIUS"))},
                                     {"error", flag_property(false)},
                                     {"show_shadow", flag_property(true)},
                                     {"show_shimmer", flag_property(true)},
                                     {"flat_bg", flag_property(false)},
                                     {"FOCUS_BRIGHTEN", py::float_(1.15)},
                                     {"DISABLED_DARKEN", py::float_(0.6)},
                                     {"input", property("ObjectProperty", py::none())}});
    declare_class(m, "RoundedInput", {base});
}

void declare_menus(py::module_& m) {
    m.attr("DropDown") = import_name("kivy.uix.dropdown", "DropDown");
    m.attr("ScrollView") = import_name("kivy.uix.scrollview", "ScrollView");
    declare_menu_palette(m);
    py::object button = m.attr("RoundedButtonImg");
    declare_class(m, "_MenuRow", {button});
    declare_class(m, "_MenuDropdown", {m.attr("DropDown")});
    declare_class(m, "KivyMenu", {button}, {{"item_width", number_property(tk::dp(200))}, {"item_height", number_property(tk::dp(48))}});
}

void declare_selectors(py::module_& m) {
    declare_class(m, "LabeledProgressBar", {m.attr("Widget")},
                  {{"value", integer_property(0)},
                   {"max", integer_property(100)},
                   {"bg_color", list_property(numbers({0.2, 0.2, 0.2, 1}))},
                   {"bar_color", palette_list(m, "BTN_ACCENT")},
                   {"label_color", list_property(numbers({1, 1, 1, 1}))},
                   {"text", text_property("")}});
    m.attr("ToggleButtonBehavior") = import_name("kivy.uix.behaviors", "ToggleButtonBehavior");
    declare_class(m, "ColoredSwitch", {m.attr("ToggleButtonBehavior"), m.attr("Widget")},
                  {{"active", flag_property(false)},
                   {"background_color", list_property(numbers({0.7, 0.7, 0.7, 1}))},
                   {"knob_color", list_property(numbers({1, 1, 1, 1}))}});
    m.attr("time") = py::module_::import("time");
    declare_spinner_palette(m);
    declare_class(m, "_RoundedDropDown", {m.attr("DropDown")});
    declare_class(m, "StyledSpinner", {m.attr("Widget")},
                  {{"values", list_property(py::list())},
                   {"text", text_property("")},
                   {"dropdown_height", number_property(tk::dp(48))},
                   {"dropdown_font_size", number_property(tk::dp(13))},
                   {"selected_font_size", number_property(tk::dp(13))},
                   {"touch_min_interval", number_property(0.15)},
                   {"_last_touch_ts", number_property(0.0)}});
    declare_class(m, "CustomDivider", {m.attr("Widget")});
    declare_class(m, "CustomTabbedPanel", {m.attr("BoxLayout")},
                  {{"tab_names", list_property(py::list())},
                   {"font_size", integer_property(18)},
                   {"selected_tab_index", integer_property(0)},
                   {"tab_contents", list_property(py::list())},
                   {"tab_buttons", py::list()},
                   {"cache_contents", flag_property(true)},
                   {"on_switch", import_name("kivy.properties", "ObjectProperty")(py::none(), py::arg("allownone") = true)}});
}

}  // namespace

void declare_input_menu_selectors(py::module_& m) {
    declare_inputs(m);
    declare_menus(m);
    declare_selectors(m);
}

}  // namespace quorv::widgetset
