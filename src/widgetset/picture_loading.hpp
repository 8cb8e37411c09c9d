#pragma once
// How RobustImage loads its pictures: one way in for every picture, held to the limits of
// core/picture and decoded by the entrance of picture_decoding.
#include <pybind11/pybind11.h>

namespace quorv::widgetset {

namespace py = pybind11;

// On a worker of ours (an ordinary thread, which the interpreter waits for before it
// finalizes), never on the UI thread: the picture `source` fetched and decoded, one decode at
// a time, as (frames, None), or (None, reason) when it is refused (logged once). `site` is the
// site's web address for an address `source`, under whose rule it is downloaded with the GIL
// released while it waits; None for a local file, which is read when it is regular and of a
// sane size.
py::tuple fetch_picture(const py::str& source, const py::object& site);

// The image loader's load callback for `source`: the picture made of the frames of `fetched`
// (an outcome of fetch_picture) or, for a refused one, a failed picture, which shows the
// loader's broken-image picture and holds the error in `_load_error`. It decodes nothing and
// touches no image waiting for it: the loader hands it to them on the UI thread. The keywords
// go to the picture made (nocache, mipmap).
py::object picture_of(const py::str& source, const py::object& fetched, const py::kwargs& image_options);

}  // namespace quorv::widgetset
