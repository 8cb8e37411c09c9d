/*
 * Carries out keychain calls on the device and hands back the platform's status codes for
 * IOSKeychain to interpret. The signatures use only standard C++ types, with the accessible class
 * as an integer, so code including this header handles no CoreFoundation objects.
 */
#pragma once
// The keychain through the Security and CoreFoundation frameworks. Built only for iOS.
#include "tokenstore/keychain_ops.hpp"

namespace quorv::tokenstore {

class SecurityKeychain final : public KeychainOps {
public:
    [[nodiscard]] std::uintptr_t default_accessible() const override;
    int item_exists(const std::string& service, const std::string& account) override;
    int copy_data(const std::string& service, const std::string& account, std::optional<std::string>& data) override;
    int add(const std::string& service, const std::string& account, const std::string& data,
            std::uintptr_t accessible) override;
    int update(const std::string& service, const std::string& account, const std::string& data,
               std::uintptr_t accessible) override;
    int remove(const std::string& service, const std::string& account) override;
};

}  // namespace quorv::tokenstore
