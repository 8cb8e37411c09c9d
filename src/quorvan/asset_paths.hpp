#pragma once
// Asset paths that settings keep. They are stored relative to the asset base, so a moved or
// reinstalled program still finds them through must_find.
#include <pybind11/pybind11.h>

namespace quorv::quorvan {

namespace py = pybind11;

// `path` (text or pathlib path) relative to the asset base when it is an absolute path under
// it; any other path comes back unchanged.
py::object asset_relative(const py::object& path);

}  // namespace quorv::quorvan
