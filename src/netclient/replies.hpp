#pragma once
// What a call hands back: the server's reply, or the offline answer standing in for one.
//
// Both offer `status_code` and `json()`. A server reply also has `text`, `ok`, `headers` and
// is true in a test exactly when `ok` is. The offline answer (FakeResponse) has nothing else:
// asking it for any other member raises AttributeError, which callers rely on.
#include <pybind11/pybind11.h>

#include "core/http/http_client.hpp"

namespace quorv::netclient {

namespace py = pybind11;

// Defines ServerReply, its header mapping, and FakeResponse in `m`.
void register_replies(py::module_& m);

// A ServerReply for a finished transfer. Needs the GIL.
py::object make_server_reply(core::http::Response response);

// A new FakeResponse with status 0 whose json() is {"error": message}.
py::object make_offline_answer(const py::handle& message);

}  // namespace quorv::netclient
