/*
 * Answers keychain calls from a map keyed by service and account. Each call first looks for an
 * injected failure, and one that is found ends the call before the items are read or changed.
 */
#include "tokenstore/fake_keychain.hpp"

namespace quorv::tokenstore {

// A failure is used up when it is returned: after fail("add", "a", -50) the first add for "a"
// answers -50 and the second runs normally. Failures match by account alone, whatever the service.
std::optional<int> FakeKeychain::injected(const char* call, const std::string& account) {
    const auto found = failures_.find({call, account});
    if (found == failures_.end()) return std::nullopt;
    const int status = found->second;
    failures_.erase(found);
    return status;
}

int FakeKeychain::item_exists(const std::string& service, const std::string& account) {
    // Shares the "copy" failure with copy_data, so whichever of the two runs first consumes it.
    if (auto status = injected("copy", account)) return *status;
    return items.contains({service, account}) ? errSecSuccess : errSecItemNotFound;
}

int FakeKeychain::copy_data(const std::string& service, const std::string& account, std::optional<std::string>& data) {
    if (auto status = injected("copy", account)) return *status;
    const auto found = items.find({service, account});
    if (found == items.end()) return errSecItemNotFound;
    data = found->second.data;
    return errSecSuccess;
}

int FakeKeychain::add(const std::string& service, const std::string& account, const std::string& data,
                      std::uintptr_t accessible) {
    if (auto status = injected("add", account)) return *status;
    if (items.contains({service, account})) return errSecDuplicateItem;
    items[{service, account}] = Item{data, accessible};
    return errSecSuccess;
}

int FakeKeychain::update(const std::string& service, const std::string& account, const std::string& data,
                         std::uintptr_t accessible) {
    if (auto status = injected("update", account)) return *status;
    const auto found = items.find({service, account});
    if (found == items.end()) return errSecItemNotFound;
    // Replaces the data and the accessible class together, as IOSKeychain::set passes both.
    found->second = Item{data, accessible};
    return errSecSuccess;
}

int FakeKeychain::remove(const std::string& service, const std::string& account) {
    // The injection name is "delete", not the method's name.
    if (auto status = injected("delete", account)) return *status;
    return items.erase({service, account}) > 0 ? errSecSuccess : errSecItemNotFound;
}

}  // namespace quorv::tokenstore
