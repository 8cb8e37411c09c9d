#pragma once
// The one way a picture from outside is decoded, on any thread but the UI thread: Pillow both
// reads its header and decodes it, among the formats the game takes only, so no other decoder
// sniffs the bytes for a format of its own. Each frame is held to the pixel limits by the size
// its decoder will make, before it is decoded, and what the decoder made is checked again. A
// frame archive's members are unpacked with what comes out counted.
#include <pybind11/pybind11.h>

#include <optional>

#include "core/picture/picture_budget.hpp"

namespace quorv::widgetset {

namespace py = pybind11;

// Which frames a decode keeps, and at what size.
struct FrameRule {
    long keep = 0;        // the first frames; 0 keeps every frame, within the limits
    long fit_within = 0;  // each frame scaled down to at most this on its longer side (the upload's rule); 0 keeps its size
};

// The picture `bytes` holds, its header read by the one format it begins with, nothing
// decoded yet; nullopt when no format the game takes reads it.
std::optional<py::object> opened_picture(const py::bytes& bytes);

// The frames of an opened picture under `rule`, counted in `budget`, each as Kivy's image data
// (RGBA, top row first) named `source`. Throws core::picture::PictureRefused.
py::list decoded_frames(py::object picture, const py::str& source, core::picture::PixelBudget& budget,
                        const FrameRule& rule);

// The frames of the one picture `bytes` holds (no archive), under `rule`, within limits of their
// own. Throws core::picture::PictureRefused.
py::list single_picture_frames(const py::bytes& bytes, const py::str& source, const FrameRule& rule);

// A frame (Kivy image data, RGBA) scaled down to at most `max_size` on its longer side by the
// upload's rule; the frame itself when it is within.
py::object fitted_frame(const py::object& frame, long max_size);

// The frames of the picture or frame archive `bytes` holds: an archive gives the first frame of
// each picture among its members, in the order of their names, and skips other members, as
// the image loaders do. Throws core::picture::PictureRefused.
py::list picture_frames(const py::bytes& bytes, const py::str& source, const FrameRule& rule);

// Kivy's image loader object holding `frames` (what a core image is made from), for `source`;
// `options` are the image options (nocache, mipmap).
py::object frames_image(const py::list& frames, const py::str& source, const py::kwargs& options);

// Declares the class of frames_image.
void declare_picture_frames(py::module_& m);

}  // namespace quorv::widgetset
