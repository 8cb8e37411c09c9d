#pragma once
// The stretches of the module, each declared by its own file, in the order the module loads them.
#include <pybind11/pybind11.h>

namespace quorv::widgetset {

namespace py = pybind11;

void declare_module_head(py::module_& m);        // toolkit names, logger, quietbind, Texture, math
void declare_colour_functions(py::module_& m);   // _hex and the two texture makers
void declare_background_mixin(py::module_& m);   // BackgroundColorMixin, ColoredBoxLayout
void declare_app_background(py::module_& m);     // THEMES, AppBackground
void declare_button_palette(py::module_& m);     // Animation and the button palette
void declare_rounded_button(py::module_& m);     // RoundedButtonImg
void declare_hover_buttons(py::module_& m);      // HoverBehavior, ImageButton, AvatarImageButton
void declare_label_constants(py::module_& m);
void declare_rounded_label(py::module_& m);      // RoundedLabel
void declare_input_menu_selectors(py::module_& m);
void declare_picker_code_avatar(py::module_& m);

}  // namespace quorv::widgetset
