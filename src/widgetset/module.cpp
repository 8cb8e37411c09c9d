// QuorvCode.widgetset: the widget kit drawn in the glass-card look of every screen.
#include <pybind11/pybind11.h>

#include "widgetset/declarations.hpp"
#include "widgetset/widget_support.hpp"
#include "toolkit/shared_transfers.hpp"

namespace ws = quorv::widgetset;

PYBIND11_MODULE(widgetset, m) {
    m.doc() = "Themed background, palettes, rounded buttons and labels, and the widget classes built on them.";
    quorv::toolkit::share_transfer_abandonment();  // the avatar pictures' downloads
    ws::set_module(m);
    // The head goes first because later declarations read its names back from the module: the
    // PasswordField class, for one, takes BoxLayout as its base and calls sp while it is being
    // declared. A name moved out of the head must still precede its readers.
    ws::declare_module_head(m);
    ws::declare_colour_functions(m);
    ws::declare_background_mixin(m);
    ws::declare_app_background(m);
    ws::declare_button_palette(m);
    ws::declare_rounded_button(m);
    ws::declare_hover_buttons(m);
    ws::declare_label_constants(m);
    ws::declare_rounded_label(m);
    ws::declare_input_menu_selectors(m);
    ws::declare_picker_code_avatar(m);
}
