// TourOverlay: the full-window overlay that dims all but the current target of the tour.
#include "quorvan/module_state.hpp"
#include "quorvan/tour/tour.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::tour {

void declare_tour_overlay(py::module_&) {
    toolkit::ClassBuilder builder("TourOverlay", kModuleName, {global("FloatLayout")});
    py::list no_target;
    for (int i = 0; i < 4; ++i) no_target.append(0);
    py::kwargs panel_options;
    panel_options["options"] = py::make_tuple("top", "bottom");
    builder.attribute("target_rect", kivy_property("ListProperty", no_target))
        .attribute("text", kivy_property("StringProperty", py::str("")))
        .attribute("visible", kivy_property("BooleanProperty", py::bool_(false)))
        .attribute("intercept_touches", kivy_property("BooleanProperty", py::bool_(true)))
        .attribute("panel_location", kivy_property("OptionProperty", py::str("bottom"), panel_options))
        .attribute("pad", kivy_property("NumericProperty", py::int_(12)));
    // Members: constructor (language="ENG", **kw), _handle_skip, _handle_next, set_language,
    // _on_label_texture, show_step (rect, text, *, is_last=False, location="bottom"), hide,
    // set_callbacks, _layout_panel, _redraw, on_touch_down.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::tour
