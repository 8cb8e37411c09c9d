#pragma once
// The window's root widget drawn through one off-screen picture: while the root is on the
// window, its whole canvas renders into a window-sized Fbo, which Kivy renders again only
// when an instruction inside it changes (a press, a text, a resize, a theme); each frame draws
// that picture and, over it, the animated pictures that nothing but opaque layers lie over,
// clipped to where those layers leave them visible. Widgets at opacity 0 and animated pictures
// wholly under opaque layers are out of the draw, so their changes redraw nothing. Widgets,
// their coordinates and touches are untouched: only where their canvases are drawn changes.
#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// Keeps `root`'s still layers cached whenever it is a child of the window.
void keep_still_layers(const py::object& root);

}  // namespace quorv::toolkit
