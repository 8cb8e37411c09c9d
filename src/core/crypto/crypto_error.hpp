#pragma once
#include <stdexcept>

namespace quorv::core::crypto {

// A failure of the crypto library itself (out of memory, no entropy), not of the input.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace quorv::core::crypto
