#include "netclient/path_ids.hpp"

#include <cstdio>

#include "toolkit/py_logger.hpp"

namespace quorv::netclient {

namespace {

bool unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.' || c == '~';
}

std::string percent_encoded(const std::string& text) {
    std::string segment;
    for (char c : text) {
        if (unreserved(c)) {
            segment += c;
            continue;
        }
        char escaped[4];
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
        segment += escaped;
    }
    return segment;
}

}  // namespace

std::optional<std::string> path_id(const py::handle& id) {
    // As UTF-8 bytes; a lone surrogate that UTF-8 cannot hold is escaped as Python would.
    py::object bytes = py::str(id).attr("encode")("utf-8", "surrogatepass");
    std::string text = py::cast<std::string>(bytes);
    if (text.empty()) {
        toolkit::log_error("Refused identifier for a request path: %r", id);
        return std::nullopt;
    }
    // "." and ".." would not stay a segment of their own: addresses drop them.
    if (text == "." || text == "..") return std::string(text.size() == 1 ? "%2E" : "%2E%2E");
    return percent_encoded(text);
}

}  // namespace quorv::netclient
