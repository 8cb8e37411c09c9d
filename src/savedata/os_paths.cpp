/*
 * Converts paths between Python and C++ through os.fsencode and os.fsdecode, and turns a FileError
 * into a Python exception. These functions call into Python, so the GIL must be held.
 */
#include "savedata/os_paths.hpp"

#include <cstring>
#include <string>

namespace quorv::savedata {

namespace {
py::object python_text(const std::filesystem::path& path) {
    // On POSIX, fsdecode keeps undecodable name bytes as surrogate escapes, so such a path can
    // still be reported.
    return py::module_::import("os").attr("fsdecode")(py::bytes(path.string()));
}
}  // namespace

std::filesystem::path fs_path(const py::handle& path) {
    const py::bytes encoded = py::module_::import("os").attr("fsencode")(path);
    return std::filesystem::path(std::string(encoded));
}

void raise_os_error(const core::localfile::FileError& error) {
    const py::object os_error = py::reinterpret_borrow<py::object>(PyExc_OSError);
    // OSError takes errno, text, filename, winerror and filename2 in that order, so None fills the
    // fourth place when there is a second path.
    const int number = error.error_number();
    // OSError picks its subclass from the error number.
    py::object exception = error.other_path().empty()
        ? os_error(number, std::strerror(number), python_text(error.path()))
        : os_error(number, std::strerror(number), python_text(error.path()), py::none(),
                   python_text(error.other_path()));
    // Raises under the object's own type: OSError called with ENOENT returns a FileNotFoundError.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(exception.ptr())), exception.ptr());
    throw py::error_already_set();
}

}  // namespace quorv::savedata
