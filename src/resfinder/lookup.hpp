#pragma once
// Resolving asset names to existing files, and paths under the asset base directory.
#include <pybind11/pybind11.h>

namespace quorv::resfinder {

namespace py = pybind11;

// The full path text of an existing asset: a web address or an existing absolute path as
// given, else Kivy's resource_find, else under _BASE, beside it, or (on iOS) in a
// site-packages package folder. FileNotFoundError listing the expected folder otherwise.
py::object must_find(const py::object& module, const py::object& relpath);

// (_BASE / parts...).resolve()
py::object join(const py::object& module, const py::args& parts);

}  // namespace quorv::resfinder
