#pragma once
// What the sign-in flows do with addresses, queries and secret values, through Python's own
// URL functions so that splitting and decoding are exactly the library's.
#include <pybind11/pybind11.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace quorv::quorvan::signin {

namespace py = pybind11;

// urllib.parse.urlsplit(address).
py::object split_address(const py::handle& address);

// The query's keys with their first values, form-decoded; keys with blank values dropped.
py::dict first_values(const py::handle& query);

// The value of `key` in a record of first_values, or none.
py::object query_value(const py::dict& values, const char* key);

// The (name, value) pairs form-encoded in order: blanks as "+", everything but letters,
// digits and "_.-~" percent-encoded.
py::str form_encoded(const py::list& pairs);

// A constant-time comparison of two texts; false unless both are texts.
bool same_secret(const py::handle& received, const py::handle& expected);

// A record with these entries, in this order.
py::dict record_of(std::initializer_list<std::pair<const char*, py::object>> entries);

// {"error": text}
py::dict error_record(const py::object& text);

// The address without its query and fragment: what a log line may show of it.
py::str loggable_address(const py::handle& address);

// `count` random bytes from the secure generator as unpadded URL-safe Base64.
py::str random_token(std::size_t count);

// The Google redirect scheme of a client id (the reversed client id) and the prefix every
// such scheme starts with, from the deployment's Google client-id domain.
py::str reversed_client_id(const py::handle& client_id);
py::str google_redirect_prefix();

}  // namespace quorv::quorvan::signin
