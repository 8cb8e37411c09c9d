// ColoredSwitch: a pill track with a round knob at its right end when on, its left end when off.
#include <algorithm>

#include "toolkit/class_builder.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/input_menu_selectors.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// Chooses the colour of the on state, runs the base constructor, then binds the redraw and draws
// once. The "color" keyword is removed before super_init because Widget has no property of that
// name.
void init_switch(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    // A colour given by the caller is kept as it is; the default is a copy made for this switch.
    self.attr("active_color") =
        kwargs.contains("color") ? py::object(kwargs.attr("pop")("color")) : list_copy(module_global("BTN_ACCENT"));
    super_init(self, kwargs);
    py::object redraw = self.attr("_update_canvas");
    bind_each(self, {{"pos", redraw}, {"size", redraw}, {"active", redraw}});
    // The bindings fire only on later changes, so the first picture is drawn by this direct call.
    self.attr("_update_canvas")();
}

py::object colour_from(const py::object& components) {
    return module_global("Color")(*py::tuple(list_copy(components)));
}

// Clears the canvas and rebuilds it from the current position, size and state, so no graphics
// instruction has to be kept between calls. Order matters: a Color tints what is added after it,
// and the knob must follow the track to lie on top.
void update_canvas(py::object self, const py::args&) {
    py::object canvas = self.attr("canvas");
    canvas.attr("clear")();
    const bool active = py::bool_(self.attr("active"));
    const double x = number_of(self, "x");
    const double y = number_of(self, "y");
    const double w = number_of(self, "width");
    const double h = number_of(self, "height");
    canvas.attr("add")(colour_from(self.attr(active ? "active_color" : "background_color")));
    py::list radius;
    // A radius of half the height on all four corners turns the ends into half circles.
    for (int corner = 0; corner < 4; ++corner) radius.append(py::make_tuple(h / 2, h / 2));
    canvas.attr("add")(module_global("RoundedRectangle")(py::arg("pos") = self.attr("pos"),
                                                         py::arg("size") = self.attr("size"), py::arg("radius") = radius));
    // The smaller side is used so that the knob fits in either direction. For a 60 by 30 switch at
    // x = 100 the knob is 27 wide, starts at 133 when on and at 100 when off, and sits 1.5 above
    // the lower edge.
    const double knob = std::min(w, h) * 0.9;
    const double knob_x = x + (active ? w - knob : 0.0);
    const double knob_y = y + (h - knob) / 2;
    canvas.attr("add")(colour_from(self.attr("knob_color")));
    canvas.attr("add")(module_global("Ellipse")(py::arg("pos") = py::make_tuple(knob_x, knob_y),
                                                py::arg("size") = py::make_tuple(knob, knob)));
}

}  // namespace

void declare_coloured_switch(py::module_& m) {
    // The behaviour stands before Widget so that its touch handling comes first in Python's method
    // lookup.
    tk::ClassBuilder builder("ColoredSwitch", module_name(m), {m.attr("ToggleButtonBehavior"), m.attr("Widget")});
    builder.attribute("active", flag_property(false))
        .attribute("background_color", list_property(numbers({0.7, 0.7, 0.7, 1})))
        .attribute("knob_color", list_property(numbers({1, 1, 1, 1})))
        .init(&init_switch)
        .method("_update_canvas", &update_canvas)
        .method("set_bg_color",
                [](py::object self, const py::object& rgba) { self.attr("active_color") = list_copy(rgba); },
                py::arg("self"), py::arg("rgba"));
    m.attr("ColoredSwitch") = builder.build();
}

}  // namespace quorv::widgetset
