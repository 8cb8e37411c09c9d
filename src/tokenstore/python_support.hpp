#pragma once
// Small bridges between this module's C++ and Python: JSON text as Python writes it,
// file errors as OSError, and error log lines that carry the caught error's trace.
#include <pybind11/pybind11.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "core/localfile/file_error.hpp"
#include "toolkit/python_paths.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::tokenstore {

namespace py = pybind11;

// json.dumps(value) with the default ", " and ": " separators and \u escapes.
py::str json_text(const py::handle& value);
// json.dumps(value, separators=(",", ":")): the compact form of the payloads. With
// `values_as_text`, a value JSON cannot hold is written as its str() instead of failing.
py::str compact_json_text(const py::handle& value, bool values_as_text);
py::object json_loads(const py::handle& text);

using toolkit::fs_path;
using toolkit::path_text;
using toolkit::raise_os_error;

// os.path.exists
bool path_exists(const std::filesystem::path& path);

// Runs file work with the GIL released; a FileError comes out as OSError.
template <typename Work>
auto file_work(Work&& work) {
    try {
        toolkit::ReleasedGil unlocked;
        return work();
    } catch (const core::localfile::FileError& error) {
        raise_os_error(error);
    }
}

// The exception being handled as a Python exception object (a C++ error becomes the
// matching builtin: ValueError for invalid_argument, RuntimeError otherwise). Rethrows
// what `except Exception:` would not catch. Call only inside a catch block.
py::object current_error_as_python();

// work(), or on_error(the error as a Python object) when work raises what
// `except Exception:` catches.
template <typename Work, typename OnError>
auto guarded(Work&& work, OnError&& on_error) -> decltype(work()) {
    try {
        return work();
    } catch (...) {
        return on_error(current_error_as_python());
    }
}

// logger.error(format, *args, exc_info=error) on the logger "quorvan".
void log_error_with_trace(const char* format, const py::tuple& args, const py::object& error);

// Fails with TypeError unless value is a dict.
void require_record(const py::handle& value, const char* what);

}  // namespace quorv::tokenstore
