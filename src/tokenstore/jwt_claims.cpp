/*
 * Turns a token given as str or bytes into the dict of its claims. Any other type, a text that
 * does not split into segments, and segments that are not JSON objects all give an empty dict
 * instead of an error.
 */
#include "core/crypto/jwt_segments.hpp"
#include "tokenstore/python_support.hpp"
#include "tokenstore/token_store.hpp"

namespace quorv::tokenstore {

py::dict decode_jwt(const py::object& token) {
    std::string text;
    if (py::isinstance<py::str>(token)) {
        text = token.cast<std::string>();
    } else if (py::isinstance<py::bytes>(token)) {
        text = std::string(py::bytes(token));
    } else {
        return py::dict();
    }
    const std::optional<core::crypto::JwtSegments> segments = core::crypto::split_jwt(text);
    if (!segments) return py::dict();
    return guarded(
        [&] {
            const py::object header = json_loads(py::bytes(segments->header));
            const py::object claims = json_loads(py::bytes(segments->payload));
            // The header must be a JSON object too, although only the claims are returned.
            if (!PyDict_Check(header.ptr()) || !PyDict_Check(claims.ptr())) return py::dict();
            return py::dict(claims);
        },
        [](const py::object&) { return py::dict(); });
}

}  // namespace quorv::tokenstore
