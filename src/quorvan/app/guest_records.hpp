#pragma once
// The guest's own records, kept encrypted in the file at PLAYER_RECORD_PATH.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::app {

namespace py = pybind11;

// The records of the file, or none when it is missing or gives no record (which is then
// replaced by the default records). The record holds the eight records fields only; those
// missing or unusable take their defaults, and the file is saved so repaired. A file that could
// not be replaced is not read again while it stays as it was.
py::object guest_records(const py::object& token_manager);

// While nobody is signed in, the file's records become player_records. The session check ends
// with it; a start without the server, which has no session check, runs it in its place.
void load_guest_records(const py::object& token_manager);

}  // namespace quorv::quorvan::app
