#pragma once
// Which parts of a widget tree a cached window picture can hold: the walk that decides, for
// one frame's tree, which widgets are out of the draw (opacity 0), and which animated
// pictures are drawn live over the cached picture, clipped to where nothing opaque lies over
// them, and which must stay in it.
#include <pybind11/pybind11.h>

#include <array>
#include <vector>

namespace quorv::toolkit {

namespace py = pybind11;

// Pixels [x0, x1) x [y0, y1) of the window.
struct PixelBox {
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    [[nodiscard]] bool empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const PixelBox&) const = default;
};

enum class LiveDrawing {
    live,     // drawn over the cached picture, inside `scissor`
    covered,  // wholly under opaque layers or clipped away: not drawn at all
    cached,   // something not opaque is drawn over it: it stays in the cached picture
};

struct LivePicture {
    py::object widget;
    LiveDrawing drawing = LiveDrawing::cached;
    PixelBox scissor;
    std::array<double, 2> offset{0, 0};  // from the widget's coordinates to the window's
};

struct LayerPlan {
    std::vector<py::object> hidden;  // drawn at opacity 0: taken out with their children
    std::vector<LivePicture> pictures;
};

// The plan for the children of `root`, which lies in window coordinates, in a window of
// `width` x `height` pixels.
LayerPlan plan_layers(const py::object& root, int width, int height);

}  // namespace quorv::toolkit
