/*
 * Carries paths between Python and C++ in Python's filesystem encoding, and turns a FileError into
 * a raised OSError.
 */
#include "toolkit/python_paths.hpp"

#include <cerrno>
#include <string>

namespace quorv::toolkit {

std::filesystem::path fs_path(const py::handle& path) {
    const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
    return std::filesystem::path(std::string(encoded));
}

py::str path_text(const std::filesystem::path& path) {
    return py::module_::import("os").attr("fsdecode")(py::bytes(path.string()));
}

void raise_os_error(const core::localfile::FileError& error) {
    const py::object first = path_text(error.path());
    const py::object second = error.other_path().empty() ? py::none() : py::object(path_text(error.other_path()));
    // Set only after the path conversions, whose Python calls may change errno; the next call
    // reads it to pick the subclass, so ENOENT raises FileNotFoundError.
    errno = error.error_number();
    PyErr_SetFromErrnoWithFilenameObjects(PyExc_OSError, first.ptr(), second.is_none() ? nullptr : second.ptr());
    throw py::error_already_set();
}

}  // namespace quorv::toolkit
