/*
 * Turns Python values into one blocking JSON POST. Everything needed from Python is copied into
 * the C++ request while the GIL is held, and only the transfer runs without it.
 */
#include "quorvan/site_request.hpp"

#include <cmath>
#include <string>

#include "core/http/ca_bundle.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::quorvan {

namespace http = core::http;

http::Response post_json_to_site(const char* path, const py::object& body, std::chrono::milliseconds timeout) {
    http::Request request;
    request.method = "POST";
    request.url = py::str(global("SITE_BASE_URL")).cast<std::string>() + path;
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = py::str(import_name("json", "dumps")(body)).cast<std::string>();
    request.timeout = timeout;
    request.ca_bundle = http::ca_bundle_from_environment();
    // No Python object may be touched from here on; the GIL returns when this goes out of scope.
    toolkit::ReleasedGil release;
    return http::perform(request);
}

http::Response post_password_reset(const py::object& email, const py::object& language) {
    py::dict body;
    body["email"] = email;
    body["language"] = language;
    // Rounded up to whole milliseconds, so 0.0004 seconds gives 1 ms, not 0.
    const double seconds = py::float_(global("_PASSWORD_RESET_TIMEOUT")).cast<double>();
    return post_json_to_site("/auth/password-reset/", body,
                             std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000.0))));
}

// Bytes that are not UTF-8 become replacement characters instead of raising.
py::str body_text(const http::Response& response) {
    return py::bytes(response.body).attr("decode")("utf-8", "replace");
}

}  // namespace quorv::quorvan
