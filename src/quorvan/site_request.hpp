#pragma once
// Requests straight to the site (SITE_BASE_URL + path), outside the server client: JSON in,
// no sign-in header, the system's CA bundle. The GIL is released while the request waits.
#include <pybind11/pybind11.h>

#include <chrono>

#include "core/http/http_client.hpp"

namespace quorv::quorvan {

namespace py = pybind11;

// POSTs `body` as JSON. Any HTTP status is an answer; core::http::TransferError when none came.
core::http::Response post_json_to_site(const char* path, const py::object& body, std::chrono::milliseconds timeout);

// The site's password-reset request {"email", "language"}: the site mails that account a link
// for setting a password. It waits at most _PASSWORD_RESET_TIMEOUT seconds.
core::http::Response post_password_reset(const py::object& email, const py::object& language);

// The answer's body as text, for the log.
py::str body_text(const core::http::Response& response);

}  // namespace quorv::quorvan
