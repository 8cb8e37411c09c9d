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

// Where a widget keeps its eight glass instructions, and how they start.
struct GlassNames {
    const char* shadow_color;
    const char* shadow;
    const char* surface_color;
    const char* surface;
    const char* shimmer_color;
    const char* shimmer;
    const char* border_color;
    const char* border;
};

struct GlassStart {
    py::object shadow_rgba, surface_rgba, shimmer_rgba, border_rgba;
    double border_width;
};

// Adds shadow, surface, shimmer band (shimmer_ratio of the height) and border to `canvas` in
// drawing order on the box, and keeps the instructions on `owner`.
void create_glass(const py::handle& owner, const py::handle& canvas, const GlassNames& names, const Box& box,
                  double radius, double shimmer_ratio, const GlassStart& start);

// The card behind a drop-down list: a shadow, a surface and a border line, one corner radius.
// Each panel keeps the six instructions under names of its own.
struct CardNames {
    const char* shadow_color;
    const char* shadow;
    const char* surface_color;
    const char* surface;
    const char* border_color;
    const char* border;
};

// Adds the six instructions to `canvas` in drawing order and keeps them on `owner`; the
// shapes get their geometry from place_card.
void create_card(const py::handle& owner, const py::handle& canvas, const CardNames& names, const py::handle& shadow_rgba,
                 const py::handle& surface_rgba, const py::handle& border_rgba, double radius, double border_width);

// Shadow at (x + dx, y + dy) with the box's size, surface and border on the box.
void place_card(const py::handle& owner, const CardNames& names, const Box& box, double radius, double dx, double dy);

}  // namespace quorv::widgetset
