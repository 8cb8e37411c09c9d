#pragma once
// How RobustImage loads its pictures: one way in for every picture, held to the limits of
// core/picture.
#include <pybind11/pybind11.h>

namespace quorv::widgetset {

namespace py = pybind11;

// The download of the address `source` under the picture rule, on any thread but the UI
// thread, with the GIL released while it waits: (body, None), or (None, reason) when the
// picture is refused. `site` is the site's web address.
py::tuple download_picture(const py::str& source, const py::str& site);

// The image loader's load callback for `source`, run on the loader's worker: the image decoded
// from `download` (the outcome of download_picture) or, when that is None, from the local file
// `source` names (found by the resource lookup); the loader's broken-image picture (logged
// once) when the picture is refused or cannot be read. The keywords go to the image loaders.
py::object load_picture(const py::str& source, const py::object& download, const py::kwargs& image_options);

}  // namespace quorv::widgetset
