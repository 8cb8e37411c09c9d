// CustomDivider: a filled line of fixed height and colour across the width its layout gives it.
#include "toolkit/class_builder.hpp"
#include "widgetset/input_menu_selectors.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// The height is set after size_hint_y is None, since a parent layout would otherwise compute it
// from the hint.
void init_divider(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    py::object color = tk::pop_keyword(kwargs, "color", py::make_tuple(0.9, 0.1, 0.1, 1));
    py::object height = tk::pop_keyword(kwargs, "height", py::int_(2));
    super_init(self, kwargs);
    self.attr("size_hint_y") = py::none();
    self.attr("height") = height;
    py::object canvas = self.attr("canvas").attr("before");
    // The Color has to precede the Rectangle, because it tints what is drawn after it.
    add_to(canvas, module_global("Color")(*py::tuple(list_copy(color))));
    self.attr("rect") = add_to(canvas, module_global("Rectangle")(py::arg("size") = self.attr("size"),
                                                                  py::arg("pos") = self.attr("pos")));
    // Bound only now, because _update_rect needs self.rect. The height set above is already in the
    // rectangle's initial size.
    py::object follow = self.attr("_update_rect");
    bind_each(self, {{"size", follow}, {"pos", follow}});
}

// Serves both bindings: it ignores the passed value and reads position and size from the instance,
// so either change brings the rectangle fully up to date.
void update_rect(py::object self, const py::object& instance, const py::object&) {
    py::object rect = self.attr("rect");
    rect.attr("pos") = instance.attr("pos");
    rect.attr("size") = instance.attr("size");
}

}  // namespace

void declare_divider(py::module_& m) {
    tk::ClassBuilder builder("CustomDivider", module_name(m), {m.attr("Widget")});
    // Colour and height may also be given by position, in that order.
    builder.init_with_positional({"color", "height"}, &init_divider)
        .method("_update_rect", &update_rect, py::arg("self"), py::arg("instance"), py::arg("value"));
    m.attr("CustomDivider") = builder.build();
}

}  // namespace quorv::widgetset
