#pragma once
// Identifiers that come from outside (the server, peers, socket events) and go into a
// request path or a socket's address: one rule for every address the game builds.
#include <pybind11/pybind11.h>

#include <optional>
#include <string>

namespace quorv::netclient {

namespace py = pybind11;

// str(id) as one path segment that stays one after a decode: its UTF-8 bytes percent-encoded
// but for the unreserved characters (letters, digits, "-", ".", "_", "~"). An id that a decode
// would not keep as a segment of its own (empty, "." or "..", or holding "/", "\" or a
// control character) names none: nothing (and a log line), and the call must not be sent.
std::optional<std::string> path_id(const py::handle& id);

}  // namespace quorv::netclient
