#pragma once
// Choosing the asset base directory among the places this program may be installed.
#include <pybind11/pybind11.h>

namespace quorv::resfinder {

namespace py = pybind11;

// The ordered, de-duplicated candidate base directories (pathlib.Path objects):
// frozen bundle, executable folder, macOS bundle, iOS site-packages, this module's
// folder, the working directory, the AppImage install folder.
py::list candidates(const py::object& module);

// The first candidate holding the package folder (or being it), else the first holding
// an asset folder, else this module's folder; resolved.
py::object get_base_dir(const py::object& module);

}  // namespace quorv::resfinder
