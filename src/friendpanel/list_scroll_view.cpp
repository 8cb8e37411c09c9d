// The scroll view of the panel's list: Kivy's, except that a scroll bar it does not show (the
// list fits) takes its resting colour at once rather than fading to it. Kivy fades the bar half
// a second after every change of the list, and each step of the fade draws the whole window
// anew, also for a bar it does not draw.
#include "friendpanel/friendpanel.hpp"

namespace quorv::friendpanel {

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

py::object& list_scroll_view_class() {
    static auto* made = new py::object();
    return *made;
}

}  // namespace

void declare_list_scroll_view() {
    toolkit::ClassBuilder cls("ListScrollView", kModuleName, {kivy_scroll_view()});
    cls.method("_bind_inactive_bar_color", &rest_bar, py::arg("self"));
    list_scroll_view_class() = cls.build();
}

py::object list_scroll_view(const py::kwargs& settings) { return list_scroll_view_class()(**settings); }

}  // namespace quorv::friendpanel
