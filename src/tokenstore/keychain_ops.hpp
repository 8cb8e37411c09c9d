#pragma once
// The keychain calls of the iOS back end, each on one generic-password item named by a
// service and an account, answering the platform's OSStatus. The real implementation
// builds CoreFoundation dictionaries for the Security framework and exists only in iOS
// builds; the tests use an in-memory fake.
#include <cstdint>
#include <optional>
#include <string>

namespace quorv::tokenstore {

inline constexpr int errSecSuccess = 0;
inline constexpr int errSecDuplicateItem = -25299;
inline constexpr int errSecItemNotFound = -25300;

class KeychainOps {
public:
    virtual ~KeychainOps() = default;
    // kSecAttrAccessibleAfterFirstUnlockThisDeviceOnly, as a pointer value.
    [[nodiscard]] virtual std::uintptr_t default_accessible() const = 0;
    // SecItemCopyMatching with neither a return-type key nor a match limit.
    virtual int item_exists(const std::string& service, const std::string& account) = 0;
    // SecItemCopyMatching with kSecReturnData true and kSecMatchLimitOne; `data` gets a copy
    // of the item's bytes, or stays empty when the platform hands back nothing.
    virtual int copy_data(const std::string& service, const std::string& account, std::optional<std::string>& data) = 0;
    // SecItemAdd of the item with its data and accessibility class.
    virtual int add(const std::string& service, const std::string& account, const std::string& data,
                    std::uintptr_t accessible) = 0;
    // SecItemUpdate of the item's data and accessibility class.
    virtual int update(const std::string& service, const std::string& account, const std::string& data,
                       std::uintptr_t accessible) = 0;
    virtual int remove(const std::string& service, const std::string& account) = 0;
};

}  // namespace quorv::tokenstore
