#include "netclient/path_ids.hpp"

#include "core/mailto/percent_encoding.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::netclient {

namespace {

// A control character among UTF-8 bytes: C0 and DEL as one byte, C1 (U+0080 to U+009F) as
// 0xC2 and its second byte.
bool holds_control(const std::string& text) {
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) return true;
        if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) <= 0x9F) return true;
    }
    return false;
}

// Text that a server reading the path once (percent-decoded, dot segments removed, "\" taken
// for "/" by some) would not keep as one segment of its own.
bool leaves_its_segment(const std::string& text) {
    return text.empty() || text == "." || text == ".." || text.find_first_of("/\\") != std::string::npos ||
           holds_control(text);
}

}  // namespace

std::optional<std::string> path_id(const py::handle& id) {
    // As UTF-8 bytes; a lone surrogate that UTF-8 cannot hold is escaped as Python would.
    py::object bytes = py::str(id).attr("encode")("utf-8", "surrogatepass");
    std::string text = py::cast<std::string>(bytes);
    if (leaves_its_segment(text)) {
        toolkit::log_error("Refused identifier for a request path: %r", id);
        return std::nullopt;
    }
    return core::mailto::percent_encode(text, {});
}

}  // namespace quorv::netclient
