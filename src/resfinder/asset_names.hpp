#pragma once
// Asset names in forward-slash form, relative to the base directory where possible.
#include <pybind11/pybind11.h>

namespace quorv::resfinder {

namespace py = pybind11;

// Text of a path, bytes decoded as UTF-8 with surrogateescape, backslashes made slashes,
// runs of slashes collapsed, white space stripped. TypeError for other kinds.
py::str to_posix_str(const py::handle& path);

// Web addresses unchanged; relative names in forward-slash form; absolute paths cut
// after their first package-folder component, else without their leading slashes.
py::str normalize(const py::object& module, const py::handle& rel_or_abs);

// True for text beginning with "http" (a path object never is).
bool is_web_address(const py::handle& value);

}  // namespace quorv::resfinder
