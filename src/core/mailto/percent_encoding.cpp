/*
 * Encodes byte by byte, with no regard to character boundaries: a two-byte UTF-8 character such as
 * C3 A9 becomes "%C3%A9".
 */
#include "core/mailto/percent_encoding.hpp"

namespace quorv::core::mailto {

namespace {

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

}  // namespace

std::string percent_encode(std::string_view bytes, std::string_view kept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // "%" is not unreserved, so unless `kept` names it, it becomes "%25" and text that is
        // already encoded gets encoded again.
        if (unreserved(c) || (c < 0x80 && kept.find(ch) != std::string_view::npos)) {
            out += ch;
        } else {
            out += '%';
            // The unsigned byte keeps both indexes within 0 to 15: 0x2F gives "2", then "F".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

}  // namespace quorv::core::mailto
