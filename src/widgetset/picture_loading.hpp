#pragma once
// How RobustImage loads its pictures: one way in for every picture, held to the limits of
// core/picture.
#include <pybind11/pybind11.h>

namespace quorv::widgetset {

namespace py = pybind11;

// The image loader's load callback for `source` (an address or a local file found by the
// resource lookup), run on the loader's worker: the loaded image, or the loader's
// broken-image picture (logged once) when the picture is refused or cannot be read. `site`
// is the site's web address; the keywords go to the image loaders.
py::object load_picture(const py::str& source, const py::str& site, const py::kwargs& image_options);

}  // namespace quorv::widgetset
