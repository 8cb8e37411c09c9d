#pragma once
// Test-only stand-in for the Security framework's keychain: items in memory, the real
// status codes, and failures the tests can inject per call and account.
#include <map>
#include <string>
#include <utility>

#include "tokenstore/keychain_ops.hpp"

namespace quorv::tokenstore {

class FakeKeychain final : public KeychainOps {
public:
    static constexpr std::uintptr_t kDefaultAccessible = 0xacce55;

    struct Item {
        std::string data;
        std::uintptr_t accessible;
    };
    using Key = std::pair<std::string, std::string>;  // service, account

    [[nodiscard]] std::uintptr_t default_accessible() const override { return kDefaultAccessible; }
    int item_exists(const std::string& service, const std::string& account) override;
    int copy_data(const std::string& service, const std::string& account, std::optional<std::string>& data) override;
    int add(const std::string& service, const std::string& account, const std::string& data,
            std::uintptr_t accessible) override;
    int update(const std::string& service, const std::string& account, const std::string& data,
               std::uintptr_t accessible) override;
    int remove(const std::string& service, const std::string& account) override;

    // The next `call` ("copy", "add", "update", "delete") for `account` answers `status`.
    void fail(const std::string& call, const std::string& account, int status) { failures_[{call, account}] = status; }

    std::map<Key, Item> items;

private:
    std::optional<int> injected(const char* call, const std::string& account);
    std::map<std::pair<std::string, std::string>, int> failures_;
};

}  // namespace quorv::tokenstore
