#pragma once
// Turns the Python side of a call (method, URL, header record, body options) into the
// plain request the HTTP layer sends.
#include <pybind11/pybind11.h>

#include "core/http/http_client.hpp"

namespace quorv::netclient {

namespace py = pybind11;

// `options` may hold "json" (a record sent as a JSON body, encoded by Python's json) and
// "files" (multipart parts: name -> (file name, bytes or stream[, media type])). Any other
// option raises TypeError. Header names and values containing line breaks, and values that
// core::http::is_sendable_header_value refuses, raise ValueError.
core::http::Request build_outgoing(const py::handle& method, const py::handle& url, const py::handle& headers,
                                   const py::dict& options, double timeout_seconds);

// Performs the transfer with the GIL released and builds the ServerReply from its answer.
// Throws core::http::TransferError when no answer came.
py::object send_released(const core::http::Request& request);

// send_released, and once more on a renewed access token when the server refused the one
// sent (401), whatever its local expiry says: the device clock may be off, or the token
// revoked; calls refused together renew it once. A renewal that fails leaves the first reply;
// a second 401 is the caller's.
// `headers` is the caller's header record, which takes the renewed token too.
py::object send_renewing_once(const py::object& token_manager, core::http::Request& request,
                              const py::object& headers);

}  // namespace quorv::netclient
