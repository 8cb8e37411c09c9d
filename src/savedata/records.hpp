#pragma once
// JSON records replaced atomically, read back with the caller's default for every failure.
#include <pybind11/pybind11.h>

namespace quorv::savedata {

namespace py = pybind11;

// Replaces dst by a file holding exactly `data` (a bytes object), atomically.
void atomic_write_bytes(const py::object& dst, const py::object& data);

// json.dumps layout (", " and ": ", insertion order, ASCII with \u escapes, no newline).
// `data` must be exactly a dict; unencodable values fail before any file is touched.
void save_json(const py::object& data, const py::object& path);

// The JSON value in the file (strict UTF-8), or `default_value` itself on any failure.
py::object load_json(const py::object& path, const py::object& default_value);

// Turns params["music_file"] into text in the caller's record, then saves the record.
void save_params(const py::object& params);

// The saved settings (or `default_value`) with "music_file" made a pathlib.Path.
py::object load_params(const py::object& default_value);

}  // namespace quorv::savedata
