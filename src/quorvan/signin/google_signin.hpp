#pragma once
// Google's authorization request, shared by the desktop flow and the mobile start.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::signin {

namespace py = pybind11;

// GOOGLE_AUTH_ENDPOINT, "?" and the eight parameters of the authorization-code request
// with PKCE (S256) in their fixed order.
py::str google_authorization_address(const py::str& client_id, const py::str& redirect_uri, const py::str& state,
                                     const py::str& code_challenge);

}  // namespace quorv::quorvan::signin
