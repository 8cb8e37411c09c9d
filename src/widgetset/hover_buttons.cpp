// HoverBehavior follows the mouse; ImageButton and AvatarImageButton light up under it.
#include "toolkit/class_builder.hpp"
#include "widgetset/declarations.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

constexpr const char* kModule = "QuorvCode.widgetset";

void init_hover(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    // The base constructors come first, so the widget is complete before the window can report a
    // mouse position to it.
    super_init(self, kwargs);
    // A bound method: the window holds it weakly, so a dropped widget leaves the window.
    bind_each(import_name("kivy.core.window", "Window"), {{"mouse_pos", self.attr("on_mouse_pos")}});
}

void on_mouse_pos(py::object self, const py::object&, const py::object& pos) {
    // Off the screen or with hovering switched off, hovered keeps its last value and neither event
    // fires.
    if (self.attr("get_root_window")().is_none() || !py::bool_(self.attr("hover_enabled"))) return;
    // The window reports its own coordinates, while collide_point compares with the widget's
    // position, which differs from them inside a scrolled view, for example.
    py::tuple local = self.attr("to_widget")(*pos);
    const bool inside = py::bool_(self.attr("collide_point")(*local));
    // Only a crossing of the edge goes on, so a path of outside, inside, inside, outside gives one
    // on_enter and one on_leave.
    if (py::bool_(self.attr("hovered")) == inside) return;
    self.attr("hovered") = inside;
    // Looked up on the instance, so a subclass's on_enter or on_leave replaces the empty ones of
    // HoverBehavior. hovered already holds the new state when the handler runs.
    self.attr(inside ? "on_enter" : "on_leave")();
}

py::object build_hover_behavior() {
    tk::ClassBuilder builder("HoverBehavior", kModule, {tk::object_type()});
    builder.attribute("hovered", property("BooleanProperty", py::bool_(false)))
        .attribute("hover_enabled", property("BooleanProperty", py::bool_(true)))
        .init(&init_hover)
        .method("on_mouse_pos", &on_mouse_pos, py::arg("self"), py::arg("window"), py::arg("pos"))
        .method("on_enter", [](py::object) {})
        .method("on_leave", [](py::object) {});
    return builder.build();
}

// Reads disabled when it runs, not when it was requested, so several quick changes all end in the
// look of the last state.
void disabled_look(const py::object& self, const py::args&) {
    self.attr("opacity") =
        self.attr(py::bool_(self.attr("disabled")) ? "_disabled_opacity" : "_default_opacity");
}

void update_disabled_appearance(py::object self, const py::args&) {
    schedule_step(py::cpp_function(&disabled_look, py::name("disabled_look")), self);
}

// A key that is present counts as given even when its value is None; the fallback serves only a
// missing key.
py::object given_or(const py::dict& kwargs, const char* key, py::object fallback) {
    return kwargs.contains(key) ? py::object(kwargs[key]) : std::move(fallback);
}

void init_image_button(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    // Both opacities are set before the base constructors, so they exist by the time anything can
    // ask for the disabled look.
    self.attr("_default_opacity") = 1;
    self.attr("_disabled_opacity") = 0.1;
    super_init(self, kwargs);  // every keyword, the four read below included
    // None means that no highlight is drawn; on_leave and update_hover return at once on it.
    self.attr("hover_border") = py::none();
    // Without size hints a parent layout does not stretch the button, so the size set next, 50 by
    // 50 by default, holds.
    self.attr("size_hint") = given_or(kwargs, "size_hint", py::make_tuple(py::none(), py::none()));
    self.attr("size") = given_or(kwargs, "size", py::make_tuple(50, 50));
    self.attr("fit_mode") = given_or(kwargs, "fit_mode", py::str("contain"));
    self.attr("source") = given_or(kwargs, "source", py::str(""));
    bind_each(self, {{"disabled", self.attr("_update_disabled_appearance")}});
    // The binding reports changes only, so a button created with disabled=True needs this first
    // call to be dimmed.
    update_disabled_appearance(self, py::args());
}

void on_enter(py::object self) {
    if (!py::bool_(self.attr("hover_enabled"))) return;
    // The after canvas is drawn on top of the image, so the half-transparent yellow tints the
    // picture instead of hiding behind it.
    py::object canvas = self.attr("canvas").attr("after");
    self.attr("_hover_color") = add_to(canvas, import_name("kivy.graphics", "Color")(1, 1, 0, 0.5));
    self.attr("hover_border") = add_to(canvas, import_name("kivy.graphics", "Rectangle")(
                                                   py::arg("pos") = self.attr("pos"), py::arg("size") = self.attr("size")));
    // The rectangle took a copy of the geometry at entry, so a button that moves or grows under
    // the mouse has to pass the change on.
    bind_each(self, {{"pos", self.attr("update_hover")}, {"size", self.attr("update_hover")}});
}

// Undoes on_enter. The colour goes along with the rectangle, otherwise each hover would leave one
// more Color in the canvas. Resetting the fields to None makes a second call return before it
// removes anything twice.
void on_leave(py::object self) {
    py::object border = self.attr("hover_border");
    if (border.is_none()) return;
    py::object canvas = self.attr("canvas").attr("after");
    canvas.attr("remove")(border);
    canvas.attr("remove")(self.attr("_hover_color"));
    self.attr("hover_border") = py::none();
    self.attr("_hover_color") = py::none();
}

// The bindings made by on_enter outlast the highlight, so this also runs when there is none and
// then does nothing.
void update_hover(py::object self, const py::args&) {
    py::object border = self.attr("hover_border");
    if (border.is_none()) return;
    border.attr("pos") = self.attr("pos");
    border.attr("size") = self.attr("size");
}

// The two image buttons differ only in their image base.
py::object build_image_button(const char* name, const py::object& hover, const py::object& image_base) {
    // The behaviours precede the image base, so Python finds their methods before the widget's,
    // which Kivy's button behaviour relies on to handle touches.
    tk::ClassBuilder builder(name, kModule, {hover, import_name("kivy.uix.behaviors", "ButtonBehavior"), image_base});
    builder.method("_update_disabled_appearance", &update_disabled_appearance)
        .init(&init_image_button)
        .method("on_enter", &on_enter)
        .method("on_leave", &on_leave)
        .method("update_hover", &update_hover);
    return builder.build();
}

}  // namespace

// Image and AsyncImage must already be attributes of the module. Both buttons share the one
// HoverBehavior class, so an isinstance check against it covers them.
void declare_hover_buttons(py::module_& m) {
    py::object hover = build_hover_behavior();
    m.attr("HoverBehavior") = hover;
    m.attr("ImageButton") = build_image_button("ImageButton", hover, m.attr("Image"));
    m.attr("AvatarImageButton") = build_image_button("AvatarImageButton", hover, m.attr("AsyncImage"));
}

}  // namespace quorv::widgetset
