#pragma once
// Geometry of the glass look shared by the rounded button and the rounded label: a drop
// shadow, the surface, a shimmer band along the top edge and a thin border, one corner radius.
#include <pybind11/pybind11.h>

namespace quorv::widgetset {

namespace py = pybind11;

struct Box {
    double x, y, w, h;
};

Box box_of(const py::handle& widget);

// The surface shifted by SHADOW_OFFSET_X and SHADOW_OFFSET_Y, read now.
py::tuple shadow_pos(const Box& box);

// rounded_rectangle arguments of the border line.
py::tuple border_shape(const Box& box, double radius);

struct GlassLayers {
    py::object shadow_rect, surface_rect, shimmer_rect, border_line;
};

// The shadow at its offset, the surface on the box, a band `shimmer_h` high whose top
// edge lies on the box's top (rounded top corners, square bottom ones) and the border.
void place_glass(const GlassLayers& layers, const Box& box, double radius, double shimmer_h, bool with_shadow);

}  // namespace quorv::widgetset
