#include "netclient/path_ids.hpp"

#include <algorithm>

#include "toolkit/py_logger.hpp"

namespace quorv::netclient {

namespace {

bool allowed(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::optional<std::string> path_id(const py::handle& id) {
    std::string text = py::str(id).cast<std::string>();
    if (!text.empty() && std::all_of(text.begin(), text.end(), allowed)) return text;
    toolkit::log_error("Refused identifier for a request path: %r", id);
    return std::nullopt;
}

}  // namespace quorv::netclient
