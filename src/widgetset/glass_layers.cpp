/*
 * Builds and moves two stacks of Kivy canvas shapes that share one corner radius: the glass look
 * with its shimmer band, and the plainer card. create_glass gives its shapes their geometry at
 * once and place_glass recomputes it from a new box, whereas create_card leaves the shapes
 * unplaced, so place_card must run before the card fits its widget. The create functions store
 * each instruction on the owner under a name from a names struct, and place_card finds them again
 * by those names. A Kivy Color tints the shapes added after it, so each colour goes in just before
 * its shape, from the shadow at the back to the border in front.
 */
#include "widgetset/glass_layers.hpp"

#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

// The box is a snapshot: later moves of the widget do not reach it, so each placement needs a
// fresh one.
Box box_of(const py::handle& widget) {
    return {number_of(widget, "x"), number_of(widget, "y"), number_of(widget, "width"), number_of(widget, "height")};
}

py::tuple shadow_pos(const Box& box) {
    // With offsets of 4 and -5, a box at (100, 50) puts the shadow at (104, 45), which is right
    // and down because Kivy's y axis points up.
    return py::make_tuple(box.x + module_global("SHADOW_OFFSET_X").cast<double>(),
                          box.y + module_global("SHADOW_OFFSET_Y").cast<double>());
}

py::tuple border_shape(const Box& box, double radius) { return py::make_tuple(box.x, box.y, box.w, box.h, radius); }

void place_glass(const GlassLayers& layers, const Box& box, double radius, double shimmer_h, bool with_shadow) {
    // Without the shadow its rectangle is not touched at all: it keeps its last geometry, and the
    // caller may leave shadow_rect empty.
    if (with_shadow) {
        layers.shadow_rect.attr("pos") = shadow_pos(box);
        layers.shadow_rect.attr("size") = py::make_tuple(box.w, box.h);
        layers.shadow_rect.attr("radius") = numbers({radius});
    }
    layers.surface_rect.attr("pos") = py::make_tuple(box.x, box.y);
    layers.surface_rect.attr("size") = py::make_tuple(box.w, box.h);
    layers.surface_rect.attr("radius") = numbers({radius});
    // The band hangs from the top edge: for y = 100, h = 40 and shimmer_h = 10 it starts at 130
    // and ends at 140, the top of the box.
    layers.shimmer_rect.attr("pos") = py::make_tuple(box.x, box.y + box.h - shimmer_h);
    layers.shimmer_rect.attr("size") = py::make_tuple(box.w, shimmer_h);
    // Kivy reads the four radii clockwise from the top left, so the zeros keep the lower edge of
    // the band straight.
    layers.shimmer_rect.attr("radius") = numbers({radius, radius, 0, 0});
    layers.border_line.attr("rounded_rectangle") = border_shape(box, radius);
}

void create_glass(const py::handle& owner, const py::handle& canvas, const GlassNames& names, const Box& box,
                  double radius, double shimmer_ratio, const GlassStart& start) {
    py::object color = import_name("kivy.graphics", "Color");
    py::object rounded = import_name("kivy.graphics", "RoundedRectangle");
    // A box 50 high with a ratio of 0.4 gets a band 20 high. place_glass takes the height itself,
    // not the ratio, so its caller has to do this multiplication.
    const double band = box.h * shimmer_ratio;
    owner.attr(names.shadow_color) = add_to(canvas, color(py::arg("rgba") = start.shadow_rgba));
    owner.attr(names.shadow) = add_to(canvas, rounded(py::arg("pos") = shadow_pos(box),
                                                      py::arg("size") = py::make_tuple(box.w, box.h),
                                                      py::arg("radius") = numbers({radius})));
    owner.attr(names.surface_color) = add_to(canvas, color(py::arg("rgba") = start.surface_rgba));
    owner.attr(names.surface) = add_to(canvas, rounded(py::arg("pos") = py::make_tuple(box.x, box.y),
                                                       py::arg("size") = py::make_tuple(box.w, box.h),
                                                       py::arg("radius") = numbers({radius})));
    owner.attr(names.shimmer_color) = add_to(canvas, color(py::arg("rgba") = start.shimmer_rgba));
    owner.attr(names.shimmer) = add_to(canvas, rounded(py::arg("pos") = py::make_tuple(box.x, box.y + box.h - band),
                                                       py::arg("size") = py::make_tuple(box.w, band),
                                                       py::arg("radius") = numbers({radius, radius, 0, 0})));
    owner.attr(names.border_color) = add_to(canvas, color(py::arg("rgba") = start.border_rgba));
    owner.attr(names.border) = add_to(canvas, import_name("kivy.graphics", "Line")(
                                                  py::arg("rounded_rectangle") = border_shape(box, radius),
                                                  py::arg("width") = start.border_width));
}

void create_card(const py::handle& owner, const py::handle& canvas, const CardNames& names, const py::handle& shadow_rgba,
                 const py::handle& surface_rgba, const py::handle& border_rgba, double radius, double border_width) {
    py::object color = import_name("kivy.graphics", "Color");
    py::object rounded = import_name("kivy.graphics", "RoundedRectangle");
    // The colours may be objects shared between owners, as the module globals of the menu panel
    // are, so the Color receives what list_copy makes of them.
    owner.attr(names.shadow_color) = add_to(canvas, color(py::arg("rgba") = list_copy(shadow_rgba)));
    owner.attr(names.shadow) = add_to(canvas, rounded(py::arg("radius") = numbers({radius})));
    owner.attr(names.surface_color) = add_to(canvas, color(py::arg("rgba") = list_copy(surface_rgba)));
    owner.attr(names.surface) = add_to(canvas, rounded(py::arg("radius") = numbers({radius})));
    owner.attr(names.border_color) = add_to(canvas, color(py::arg("rgba") = list_copy(border_rgba)));
    owner.attr(names.border) = add_to(canvas, import_name("kivy.graphics", "Line")(py::arg("width") = border_width));
}

// Needs create_card to have run on the same owner with the same names, otherwise the attribute
// lookups raise. It writes geometry only and leaves the colours alone, so it can run at every move
// or resize.
void place_card(const py::handle& owner, const CardNames& names, const Box& box, double radius, double dx, double dy) {
    py::object shadow = owner.attr(names.shadow);
    shadow.attr("pos") = py::make_tuple(box.x + dx, box.y + dy);
    shadow.attr("size") = py::make_tuple(box.w, box.h);
    shadow.attr("radius") = numbers({radius});
    py::object surface = owner.attr(names.surface);
    surface.attr("pos") = py::make_tuple(box.x, box.y);
    surface.attr("size") = py::make_tuple(box.w, box.h);
    surface.attr("radius") = numbers({radius});
    owner.attr(names.border).attr("rounded_rectangle") = border_shape(box, radius);
}

}  // namespace quorv::widgetset
