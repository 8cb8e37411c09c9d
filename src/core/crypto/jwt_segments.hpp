#pragma once
// The parts of a JWT, read without verifying its signature: for the expiry claim only,
// never for identity.
#include <optional>
#include <string>
#include <string_view>

namespace quorv::core::crypto {

struct JwtSegments {
    std::string header;   // decoded bytes of the first segment (JSON text)
    std::string payload;  // decoded bytes of the second segment (JSON text)
};

// Exactly three "."-separated segments of unpadded base64url (the signature segment
// included, though it is not checked); nullopt for anything else. Whether header and
// payload hold JSON objects is the caller's check.
std::optional<JwtSegments> split_jwt(std::string_view token);

}  // namespace quorv::core::crypto
