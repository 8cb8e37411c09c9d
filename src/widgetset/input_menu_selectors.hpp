#pragma once
// The text-input, menu and selector widgets, one file each, declared in module order by
// input_menu_selectors.cpp.
#include <pybind11/pybind11.h>

namespace quorv::widgetset {

namespace py = pybind11;

void declare_inner_text_fields(py::module_& m);  // _BareTextInput, _DebouncedPasteInner
void declare_rounded_inputs(py::module_& m);     // RoundedInputBase, RoundedInput
void declare_menu_rows(py::module_& m);          // _MenuRow, _MenuDropdown
void declare_menu_button(py::module_& m);        // KivyMenu
void declare_progress_bar(py::module_& m);       // LabeledProgressBar
void declare_coloured_switch(py::module_& m);    // ColoredSwitch
void declare_rounded_dropdown(py::module_& m);   // _RoundedDropDown
void declare_styled_spinner(py::module_& m);     // StyledSpinner
void declare_divider(py::module_& m);            // CustomDivider
void declare_tabbed_panel(py::module_& m);       // CustomTabbedPanel

// The module's dotted name, the __module__ of its classes.
inline std::string module_name(const py::module_& m) { return py::str(m.attr("__name__")); }

}  // namespace quorv::widgetset
