#pragma once
// Python path values on the way into C++ file calls, and C++ file errors on the way out.
#include <pybind11/pybind11.h>

#include <filesystem>

#include "core/localfile/file_error.hpp"

namespace quorv::savedata {

namespace py = pybind11;

// os.fsencode(path): text, bytes and os.PathLike objects; TypeError for anything else.
std::filesystem::path fs_path(const py::handle& path);

// Raises the matching OSError subclass (FileNotFoundError, PermissionError, ...) with the
// error number, its text and the paths of the failed call.
[[noreturn]] void raise_os_error(const core::localfile::FileError& error);

}  // namespace quorv::savedata
