/*
 * Cuts a JWT at its two dots and decodes the segments, refusing the token if one of them is
 * malformed.
 */
#include "core/crypto/jwt_segments.hpp"

#include "core/crypto/base64.hpp"

namespace quorv::core::crypto {

std::optional<JwtSegments> split_jwt(std::string_view token) {
    const std::size_t first_dot = token.find('.');
    if (first_dot == std::string_view::npos) return std::nullopt;
    const std::size_t second_dot = token.find('.', first_dot + 1);
    if (second_dot == std::string_view::npos || token.find('.', second_dot + 1) != std::string_view::npos)
        return std::nullopt;
    std::optional<std::string> header = base64url_decode_unpadded(token.substr(0, first_dot));
    std::optional<std::string> payload = base64url_decode_unpadded(token.substr(first_dot + 1, second_dot - first_dot - 1));
    // The signature is decoded only to check its form, and the bytes are discarded. Empty segments
    // pass: ".." gives an empty header and payload.
    if (!header || !payload || !base64url_decode_unpadded(token.substr(second_dot + 1))) return std::nullopt;
    return JwtSegments{std::move(*header), std::move(*payload)};
}

}  // namespace quorv::core::crypto
