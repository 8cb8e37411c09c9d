#pragma once
// Python path values on the way into C++ file calls, and C++ file errors on the way out.
#include <pybind11/pybind11.h>

#include <filesystem>

#include "core/localfile/file_error.hpp"

namespace quorv::toolkit {

namespace py = pybind11;

// os.fsencode(path): text, bytes and os.PathLike objects; TypeError for anything else.
std::filesystem::path fs_path(const py::handle& path);

// The text os.fsdecode gives for a C++ path.
py::str path_text(const std::filesystem::path& path);

// Raises the OSError subclass that matches the error number (FileNotFoundError,
// PermissionError, ...), with its text and the paths of the failed call.
[[noreturn]] void raise_os_error(const core::localfile::FileError& error);

}  // namespace quorv::toolkit
