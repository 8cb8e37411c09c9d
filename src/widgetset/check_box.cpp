// ScalableCheckBox: a check box drawn with canvas shapes that follow its size; boxes sharing a
// non-empty group among their siblings act as radio buttons.
#include <algorithm>
#include <string>

#include "toolkit/class_builder.hpp"
#include "toolkit/metrics.hpp"
#include "widgetset/class_declaration.hpp"
#include "widgetset/picker_code_avatar.hpp"
#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

namespace {

namespace tk = quorv::toolkit;

// The base constructor runs first, as it makes the canvas. The order of the instructions is the
// drawing order: fill, then border, then check mark, each shape right after the colour it uses.
void init_check_box(py::object self, py::dict kwargs, const tk::SuperInit& super_init) {
    super_init(self, kwargs);
    py::object canvas = self.attr("canvas");
    py::object color = module_global("Color");
    self.attr("_fill_col") = add_to(canvas, color());
    self.attr("_fill_rect") = add_to(canvas, module_global("Rectangle")());
    self.attr("_border_col") = add_to(canvas, color());
    self.attr("_border_line") = add_to(canvas, module_global("Line")());
    self.attr("_check_col") = add_to(canvas, color());
    self.attr("_check_line") = add_to(canvas, module_global("Line")(py::arg("cap") = "round", py::arg("joint") = "round"));
    py::object redraw = self.attr("_redraw");
    bind_each(self, {{"pos", redraw}, {"size", redraw}, {"active", redraw}, {"disabled", redraw},
                     {"box_color", redraw}, {"fill_color", redraw}, {"check_color", redraw},
                     {"disabled_color", redraw}});
    // The shapes start without geometry and the bindings fire only on a change, so a first redraw
    // is asked for here.
    schedule_method(self, "_redraw");
}

// Recomputes every shape from the current properties and changes the existing instructions in
// place, so it can run any number of times without the canvas growing.
void redraw(py::object self, const py::args&) {
    const double x = number_of(self, "x");
    const double y = number_of(self, "y");
    const double w = number_of(self, "width");
    const double h = number_of(self, "height");
    // The shorter side sets the scale of border and padding; the floor of 1 keeps it positive
    // while the widget has no size.
    const double s = std::max(1.0, std::min(w, h));
    // The pixel density cancels out, so the border follows the size of the box: the default of 2
    // gives 2 pixels on a 32 pixel box and 4 on a 64 pixel one, and never less than 1.
    const double bw = std::max(1.0, tk::dp(number_of(self, "border_width_dp")) * s / tk::dp(32));
    // The same padding is used on both axes. A box of 100 by 40 with the default ratio gets 0.18 *
    // 40 = 7.2 on each side, which leaves 85.6 by 25.6 for the mark.
    const double pad = number_of(self, "padding_ratio") * s;
    const double left = x + pad;
    const double right = x + w - pad;
    const double bottom = y + pad;
    const double top = y + h - pad;

    py::list fill;
    py::object border;
    py::object check;
    if (py::bool_(self.attr("disabled"))) {
        py::object grey = self.attr("disabled_color");
        // Disabled, the fill takes red, green and blue from the grey but keeps the opacity of
        // `fill_color`: the defaults give 0.6, 0.6, 0.6 at 0.5.
        for (int k = 0; k < 3; ++k) fill.append(item(grey, k));
        fill.append(item(self.attr("fill_color"), 3));
        border = check = grey;
    } else {
        fill = list_copy(self.attr("fill_color"));
        border = self.attr("box_color");
        check = self.attr("check_color");
    }
    self.attr("_fill_col").attr("rgba") = fill;
    py::object rect = self.attr("_fill_rect");
    rect.attr("pos") = py::make_tuple(x, y);
    rect.attr("size") = py::make_tuple(w, h);
    self.attr("_border_col").attr("rgba") = list_copy(border);
    py::object line = self.attr("_border_line");
    line.attr("rectangle") = py::make_tuple(x, y, w, h);
    line.attr("width") = bw;
    self.attr("_check_col").attr("rgba") = list_copy(check);

    py::object mark = self.attr("_check_line");
    if (!py::bool_(self.attr("active"))) {
        // A line without points draws nothing, so the mark vanishes while its instruction stays in
        // the canvas for the next time.
        mark.attr("points") = py::list();
        return;
    }
    const double W = right - left;
    const double H = top - bottom;
    // Three points, from the left end down to the corner and up to the right end. For a 32 pixel
    // box at the origin with default padding they are about (7.8, 15.0), (13.5, 9.9) and (24.2,
    // 22.1).
    mark.attr("points") = numbers({left + 0.1 * W, bottom + 0.45 * H, left + 0.38 * W, bottom + 0.2 * H,
                                   left + 0.9 * W, bottom + 0.8 * H});
    mark.attr("width") = bw * 1.2;
}

// Reaches only direct children of the same parent; a box with the same group name under another
// parent keeps its state. A box without a parent has nothing to switch off.
void deactivate_others(py::object self) {
    py::object parent = self.attr("parent");
    if (parent.is_none()) return;
    py::object cls = module_global("ScalableCheckBox");
    py::object group = self.attr("group");
    for (py::handle child : parent.attr("children")) {
        if (child.is(self) || !py::isinstance(child, cls)) continue;
        if (py::object(child.attr("group")).equal(group)) child.attr("active") = false;
    }
}

}  // namespace

void declare_check_box(py::module_& m) {
    tk::ClassBuilder box("ScalableCheckBox", py::str(m.attr("__name__")), {m.attr("Widget")});
    // Taken before the class is built, because the touch handler below needs the class itself; it
    // is read only when a touch arrives.
    auto cls = box.class_slot();
    box.attribute("active", flag_property(false))
        .attribute("box_color", list_property(numbers({0.9, 0.9, 0.1, 1})))
        .attribute("fill_color", list_property(numbers({0.9, 0.9, 0.1, 0.5})))
        .attribute("check_color", list_property(numbers({0.2, 0.8, 0.2, 1})))
        .attribute("disabled_color", list_property(numbers({0.6, 0.6, 0.6, 1})))
        .attribute("border_width_dp", number_property(2.0))
        .attribute("padding_ratio", number_property(0.18))
        .attribute("group", text_property(""))
        .init(&init_check_box)
        .method("_redraw", &redraw)
        .method("on_touch_down",
                [cls](py::object self, const py::object& touch) -> py::object {
                    auto base = [&] {
                        // The class and instance are passed explicitly, since the short form of
                        // `super` works only inside a Python method.
                        return import_name("builtins", "super")(*cls, self).attr("on_touch_down")(touch);
                    };
                    // Kivy's own handler still consumes a touch that lands on a disabled widget,
                    // so the touch ends there without changing `active`.
                    if (py::bool_(self.attr("disabled"))) return base();
                    py::object pos = touch.attr("pos");
                    if (!py::bool_(self.attr("collide_point")(pos[py::int_(0)], pos[py::int_(1)]))) return base();
                    // Without a group each touch toggles the box. In a group a touch can only
                    // switch a box on, so touching the active one leaves it active.
                    if (py::str(self.attr("group")).cast<std::string>().empty()) {
                        self.attr("active") = !py::bool_(self.attr("active"));
                    } else if (!py::bool_(self.attr("active"))) {
                        // The others go off before this one goes on, so observers of `active` do
                        // not see two boxes of the group on at once because of this touch.
                        self.attr("_deactivate_others")();
                        self.attr("active") = true;
                    }
                    // The touch is consumed even when nothing changed, as with an active radio
                    // box.
                    return py::bool_(true);
                },
                py::arg("self"), py::arg("touch"))
        .method("_deactivate_others", &deactivate_others);
    m.attr("ScalableCheckBox") = box.build();
}

}  // namespace quorv::widgetset
