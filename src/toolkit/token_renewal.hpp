#pragma once
// Renewing an access token the server refused, once for every caller that met the refusal.
#include <string>

#include <pybind11/pybind11.h>

namespace quorv::toolkit {

namespace py = pybind11;

// After the server refused `refused` (the access token a call or socket carried), makes the
// token store hold a new one: true when it does. A caller that finds the store holding another
// token already (renewed meanwhile by another call or socket) takes that one; otherwise
// `refresh_access_token()` is asked. Callers take turns, across every module of the process, so
// that calls refused together renew the token once. Waits with the GIL released.
bool renew_refused_token(const py::object& token_manager, const std::string& refused);

}  // namespace quorv::toolkit
