// TourOverlay's layout of the text panel, its highlight layer and its touch routing.
#include "quorvan/tour/overlay_drawing.hpp"

#include <algorithm>

#include "core/tour/step_layout.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/metrics.hpp"

namespace quorv::quorvan::tour {

namespace {

namespace geo = quorv::core::tour;

double number(const py::handle& value) { return value.cast<double>(); }

// The four values are read in the order x, y, width, height.
geo::Rect rect_of(const py::object& values) {
    py::sequence v = values;
    return {number(v[0]), number(v[1]), number(v[2]), number(v[3])};
}

py::tuple pair(double a, double b) { return py::make_tuple(a, b); }

// Sets the message's text, font and wrapping width, renders it now and returns its height.
double measure_message(const py::object& self, double font_size, double inner_w) {
    py::object msg = self.attr("msg");
    msg.attr("font_size") = font_size;
    msg.attr("text") = self.attr("text");
    // A fixed width with no height makes the text wrap at inner_w and grow as tall as it needs.
    msg.attr("text_size") = py::make_tuple(inner_w, py::none());
    msg.attr("halign") = "left";
    msg.attr("valign") = "top";
    msg.attr("padding") = pair(1, 1);
    msg.attr("line_height") = 0.9;
    // Kivy would otherwise render the label later, and texture_size would still be that of the old
    // text or width.
    msg.attr("texture_update")();
    return number(py::sequence(msg.attr("texture_size"))[1]);
}

// The height of the taller of the Skip and Next texts at `font_size`, as their labels draw them.
double button_text_height(const py::object& self, double font_size) {
    double tallest = 0;
    for (const char* name : {"btn_skip", "btn_next"}) {
        py::object label = self.attr(name).attr("lbl");
        label.attr("font_size") = font_size;
        // No limits, so the text is measured at its natural size and not wrapped or cut to the
        // button's present size.
        label.attr("text_size") = py::make_tuple(py::none(), py::none());
        label.attr("texture_update")();
        tallest = std::max(tallest, number(py::sequence(label.attr("texture_size"))[1]));
    }
    return tallest;
}

// The window rectangles of the texts the panel leaves visible: a label draws its texture
// centred on itself. Labels without text or off the window are left out.
std::vector<geo::Rect> kept_text_rects(const py::object& self) {
    std::vector<geo::Rect> rects;
    for (py::handle label : self.attr("kept_visible")) {
        // A label outside a window has no window position to convert, so it is dropped before
        // to_window is called.
        if (!py::bool_(label.attr("text")) || label.attr("get_root_window")().is_none()) continue;
        py::sequence texture = label.attr("texture_size");
        const double width = number(texture[0]);
        const double height = number(texture[1]);
        py::sequence centre = label.attr("to_window")(label.attr("center_x"), label.attr("center_y"));
        // The texture's size is used, not the widget's, which may be larger than its text. A
        // centre of (200, 100) and a texture of 80 x 20 give x 160, y 90, width 80, height 20.
        rects.push_back({number(centre[0]) - width / 2, number(centre[1]) - height / 2, width, height});
    }
    return rects;
}

// Gathers the overlay's state as plain numbers, lets layout_step compute the geometry, then writes
// it back to the widgets. The result is returned because redraw needs the arrow's points from it.
geo::StepLayout apply_layout(const py::object& self) {
    const double font_size = number(screen_attr("font_size"));
    geo::StepLayoutInput in;
    in.overlay = {number(self.attr("x")), number(self.attr("y")), number(self.attr("width")),
                  number(self.attr("height"))};
    in.target = rect_of(self.attr("target_rect"));
    in.pad = number(self.attr("pad"));
    in.font_size = font_size;
    // Pixels in one density-independent pixel, so the layout can scale its own distances.
    in.density = toolkit::dp(1);
    // Any text other than "top" places the panel at the bottom.
    in.side = py::str(self.attr("panel_location")).equal(py::str("top")) ? geo::PanelSide::Top
                                                                         : geo::PanelSide::Bottom;
    in.kept_visible = kept_text_rects(self);
    in.button_text_h = button_text_height(self, font_size);
    // The callback gives the message's height at a width the layout chooses. It changes the real
    // label, which stays wrapped at the last width asked for.
    const geo::StepLayout out =
        geo::layout_step(in, [&](double inner_w) { return measure_message(self, font_size, inner_w); });

    for (const char* name : {"btn_skip", "btn_next"}) self.attr(name).attr("font_size") = font_size;
    for (const char* name : {"btn_skip", "btn_next"}) self.attr(name).attr("size") = pair(out.btn_w, out.btn_h);
    // The row is as high as its buttons: the panel's height counts the buttons, and a taller row
    // would push the message out over the panel's top edge.
    self.attr("btn_skip").attr("parent").attr("height") = out.btn_h;
    py::object panel = self.attr("panel");
    panel.attr("size") = pair(out.panel_w, out.panel_h);
    self.attr("msg").attr("size") = pair(out.inner_w, out.label_h);
    panel.attr("pos") = pair(out.panel.x, out.panel.y);

    // The background shapes are canvas instructions that don't follow the panel by themselves, so
    // they are set after its size and position.
    py::object background = self.attr("_bg_rect");
    background.attr("pos") = panel.attr("pos");
    background.attr("size") = panel.attr("size");
    // Kivy's rounded_rectangle takes x, y, width and height followed by the corner radii in one
    // flat list; four radii make eight values.
    py::list outline;
    for (const char* name : {"x", "y", "width", "height"}) outline.append(panel.attr(name));
    for (py::handle r : self.attr("_radius")) outline.append(r);
    self.attr("_bg_border").attr("rounded_rectangle") = outline;
    return out;
}

// Flattens points to the form Kivy's graphics take: (1, 2) and (3, 4) become [1, 2, 3, 4].
py::list points(std::initializer_list<geo::Point> corners) {
    py::list flat;
    for (const geo::Point& p : corners) {
        flat.append(p.x);
        flat.append(p.y);
    }
    return flat;
}

}  // namespace

// Places the panel without touching the highlight layer; the arrow's points are dropped.
void layout_panel(const py::object& self) { apply_layout(self); }

// The extra arguments are ignored, so this also fits as a Kivy property callback, which passes the
// instance and the new value.
void redraw(const py::object& self, const py::args&) {
    py::object after = self.attr("canvas").attr("after");
    if (!py::bool_(self.attr("visible"))) {
        after.attr("clear")();
        return;
    }
    // The layout is computed before the layer is cleared, so if it raises, the last drawing stays.
    const geo::StepLayout out = apply_layout(self);
    py::object color = import_name("kivy.graphics", "Color");
    py::object line = import_name("kivy.graphics", "Line");
    const geo::Rect target = rect_of(self.attr("target_rect"));
    after.attr("clear")();
    // A Color applies to the instructions added after it. The dimming rectangle goes first so that
    // the frame and arrow are drawn over it at full strength.
    after.attr("add")(color(0, 0, 0, 0.35));
    after.attr("add")(import_name("kivy.graphics", "Rectangle")(py::arg("pos") = self.attr("pos"),
                                                                py::arg("size") = self.attr("size")));
    after.attr("add")(color(1, 1, 0, 0.95));
    after.attr("add")(line(py::arg("rectangle") = py::make_tuple(target.x, target.y, target.width, target.height),
                           py::arg("width") = toolkit::dp(2)));
    after.attr("add")(color(1, 1, 0, 0.95));
    after.attr("add")(line(py::arg("points") = points({out.shaft_start, out.shaft_end}),
                           py::arg("width") = toolkit::dp(1.6), py::arg("cap") = "round"));
    // The arrow's head has no Color of its own; it takes the yellow set for the shaft.
    after.attr("add")(import_name("kivy.graphics", "Triangle")(
        py::arg("points") = points({out.tip, out.head_left, out.head_right})));
}

// True tells Kivy the touch is used up. A hidden overlay, or one not intercepting, answers false
// so that the touch goes on to other widgets.
bool on_touch_down(const py::object& self, const py::object& touch) {
    if (!py::bool_(self.attr("visible")) || !py::bool_(self.attr("intercept_touches"))) return false;
    py::object x = touch.attr("x");
    py::object y = touch.attr("y");
    for (const char* name : {"btn_skip", "btn_next"}) {
        if (py::bool_(self.attr(name).attr("collide_point")(x, y))) {
            // Kivy's own dispatch, called through the class, passes the touch to the children so
            // that the button can react.
            return py::bool_(global("FloatLayout").attr("on_touch_down")(self, touch));
        }
    }
    // Elsewhere on the overlay the touch is swallowed without reaching any child; outside its
    // bounds it passes on.
    return py::bool_(self.attr("collide_point")(x, y));
}

}  // namespace quorv::quorvan::tour
