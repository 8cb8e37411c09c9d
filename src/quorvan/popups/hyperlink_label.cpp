// HyperlinkLabel: a label that shows one link.
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popups.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::popups {

void declare_hyperlink_label(py::module_&) {
    toolkit::ClassBuilder builder("HyperlinkLabel", kModuleName, {global("Label")});
    py::list link_color;
    for (double part : {0.2, 0.6, 1.0, 1.0}) link_color.append(part);
    builder.attribute("link_color", kivy_property("ListProperty", link_color));
    // Members: constructor, _color_to_hex, set_link_text, open_link.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::popups
