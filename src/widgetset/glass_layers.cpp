#include "widgetset/glass_layers.hpp"

#include "widgetset/widget_support.hpp"

namespace quorv::widgetset {

Box box_of(const py::handle& widget) {
    return {number_of(widget, "x"), number_of(widget, "y"), number_of(widget, "width"), number_of(widget, "height")};
}

py::tuple shadow_pos(const Box& box) {
    return py::make_tuple(box.x + module_global("SHADOW_OFFSET_X").cast<double>(),
                          box.y + module_global("SHADOW_OFFSET_Y").cast<double>());
}

py::tuple border_shape(const Box& box, double radius) { return py::make_tuple(box.x, box.y, box.w, box.h, radius); }

void place_glass(const GlassLayers& layers, const Box& box, double radius, double shimmer_h, bool with_shadow) {
    if (with_shadow) {
        layers.shadow_rect.attr("pos") = shadow_pos(box);
        layers.shadow_rect.attr("size") = py::make_tuple(box.w, box.h);
        layers.shadow_rect.attr("radius") = numbers({radius});
    }
    layers.surface_rect.attr("pos") = py::make_tuple(box.x, box.y);
    layers.surface_rect.attr("size") = py::make_tuple(box.w, box.h);
    layers.surface_rect.attr("radius") = numbers({radius});
    layers.shimmer_rect.attr("pos") = py::make_tuple(box.x, box.y + box.h - shimmer_h);
    layers.shimmer_rect.attr("size") = py::make_tuple(box.w, shimmer_h);
    layers.shimmer_rect.attr("radius") = numbers({radius, radius, 0, 0});
    layers.border_line.attr("rounded_rectangle") = border_shape(box, radius);
}

}  // namespace quorv::widgetset
