#include "toolkit/resting_bar_scroll_view.hpp"

#include "toolkit/class_builder.hpp"

namespace quorv::toolkit {

namespace {

py::object kivy_scroll_view() { return py::module_::import("kivy.uix.scrollview").attr("ScrollView"); }

// Kivy's own test for drawing each bar.
bool bar_shown(const py::object& view) {
    const py::object viewport = view.attr("viewport_size");
    const bool vertical = py::bool_(view.attr("do_scroll_y")) &&
                          viewport[py::int_(1)].cast<double>() > view.attr("height").cast<double>();
    const bool horizontal = py::bool_(view.attr("do_scroll_x")) &&
                            viewport[py::int_(0)].cast<double>() > view.attr("width").cast<double>();
    return vertical || horizontal;
}

// The bar at rest: bound to its resting colour, which it takes.
void rest_bar(py::object self, const py::args& args) {
    if (bar_shown(self)) {
        kivy_scroll_view().attr("_bind_inactive_bar_color")(self, *args);
        return;
    }
    self.attr("funbind")("bar_color", self.attr("_change_bar_color"));
    self.attr("fbind")("bar_inactive_color", self.attr("_change_bar_color"));
    self.attr("_bar_color") = self.attr("bar_inactive_color");
}

// Made at the first use, on the UI thread; a class lives as long as the interpreter.
const py::object& view_class() {
    static auto* made = [] {
        ClassBuilder cls("RestingBarScrollView", "QuorvCode", {kivy_scroll_view()});
        cls.method("_bind_inactive_bar_color", &rest_bar, py::arg("self"));
        return new py::object(cls.build());
    }();
    return *made;
}

}  // namespace

py::object resting_bar_scroll_view(const py::kwargs& settings) { return view_class()(**settings); }

}  // namespace quorv::toolkit
