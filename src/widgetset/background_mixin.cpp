// BackgroundColorMixin: a rounded background of one colour beneath a widget; ColoredBoxLayout.
#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "widgetset/declarations.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// Kivy applies a single radius in this list to all four corners, so the one number in `bg_radius`
// rounds them equally.
py::list one_radius(const py::handle& widget) {
    py::list radius;
    radius.append(widget.attr("bg_radius"));
    return radius;
}

// Bound to `pos`, `size` and `bg_radius` alike. It ignores the arguments Kivy passes and reads all
// three again from the widget, so it does not matter which of them changed. `bg_rect` must exist
// already.
void update_bg(py::object self, const py::args&) {
    py::object rect = self.attr("bg_rect");
    rect.attr("pos") = self.attr("pos");
    rect.attr("size") = self.attr("size");
    rect.attr("radius") = one_radius(self);
}

void update_bg_color(py::object self, const py::args&) {
    self.attr("bg_color_instr").attr("rgba") = self.attr("bg_color");
}

// Call it once per widget, after the constructor has made the canvas and set the properties. A
// second call would add another colour and rectangle and leave the first pair in the canvas
// without updates.
void init_background(py::object self) {
    py::object canvas = self.attr("canvas").attr("before");
    // The colour goes in before the rectangle because a Kivy colour applies to the shapes that
    // follow it.
    self.attr("bg_color_instr") =
        add_to(canvas, import_name("kivy.graphics", "Color")(py::arg("rgba") = self.attr("bg_color")));
    self.attr("bg_rect") = add_to(canvas, import_name("kivy.graphics", "RoundedRectangle")(
                                              py::arg("pos") = self.attr("pos"), py::arg("size") = self.attr("size"),
                                              py::arg("radius") = one_radius(self)));
    // Bound last, so that a change cannot reach the handlers before `bg_rect` and `bg_color_instr`
    // are set.
    bind_each(self, {{"pos", self.attr("_update_bg")},
                     {"size", self.attr("_update_bg")},
                     {"bg_radius", self.attr("_update_bg")},
                     {"bg_color", self.attr("_update_bg_color")}});
}

// The default radius is turned into pixels here, once, while the class is built.
// `set_background_color` only assigns a copy of the colour; the binding made in `init_background`
// carries it to the canvas.
py::object build_mixin() {
    tk::ClassBuilder builder("BackgroundColorMixin", "QuorvCode.widgetset", {tk::object_type()});
    py::list grey;
    for (double v : {0.2, 0.2, 0.2, 1.0}) grey.append(v);
    builder.attribute("bg_color", property("ListProperty", grey))
        .attribute("bg_radius", property("NumericProperty", py::float_(tk::dp(20))))
        .method("init_background", &init_background)
        .method("_update_bg", &update_bg)
        .method("_update_bg_color", &update_bg_color)
        .method("set_background_color",
                [](py::object self, const py::object& color) { self.attr("bg_color") = list_copy(color); },
                py::arg("self"), py::arg("color"));
    return builder.build();
}

void init_colored_box(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    // None counts as not given; a radius of 0 is given.
    py::object color = tk::pop_keyword(kwargs, "bg_color", py::none());
    py::object radius = tk::pop_keyword(kwargs, "bg_radius", py::none());
    // A keyword is put back only when it has a value, so None never reaches the property and the
    // class default stands.
    if (!color.is_none()) kwargs["bg_color"] = list_copy(color);
    if (!radius.is_none()) kwargs["bg_radius"] = radius;
    // The base constructor has to run first: `init_background` reads the canvas it makes and the
    // colour and radius it sets from `kwargs`.
    super_init(self, kwargs);
    self.attr("init_background")();
}

}  // namespace

void declare_background_mixin(py::module_& m) {
    py::object mixin = build_mixin();
    m.attr("BackgroundColorMixin") = mixin;
    // The mixin comes before `BoxLayout` in the bases, so its attributes win in Python's lookup
    // order. `BoxLayout` must already be in the module.
    tk::ClassBuilder box("ColoredBoxLayout", "QuorvCode.widgetset", {mixin, m.attr("BoxLayout")});
    box.init_with_positional({"bg_color", "bg_radius"}, &init_colored_box);
    m.attr("ColoredBoxLayout") = box.build();
}

}  // namespace quorv::widgetset
