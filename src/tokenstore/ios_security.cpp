/*
 * Builds CoreFoundation dictionaries for the SecItem calls and returns their status unchanged.
 * Every operation starts from the same query for class, service and account; reading adds what to
 * return, while adding and updating supply data and an accessible class through set_value. The
 * object holds no state, and ownership stays within each call through CfOwned.
 */
#include "tokenstore/ios_security.hpp"

#include <CoreFoundation/CoreFoundation.h>
#include <Security/Security.h>

#include <memory>
#include <type_traits>

namespace quorv::tokenstore {

namespace {

// Every CoreFoundation object made or received here is released before the call returns.
struct CfRelease {
    // CFRelease must not be given null, hence the check.
    void operator()(CFTypeRef object) const {
        if (object != nullptr) CFRelease(object);
    }
};
// The CoreFoundation Ref types are already pointers, so the pointer is stripped here for
// unique_ptr to add it back.
template <typename Ref>
using CfOwned = std::unique_ptr<std::remove_pointer_t<Ref>, CfRelease>;

CfOwned<CFStringRef> cf_string(const std::string& text) {
    return CfOwned<CFStringRef>(CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8));
}

// The length is passed explicitly, so zero bytes inside the value are kept. CFDataCreate copies
// the bytes.
CfOwned<CFDataRef> cf_data(const std::string& bytes) {
    return CfOwned<CFDataRef>(
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size())));
}

// Dictionaries retain what goes into them, so the parts are released after insertion.
CfOwned<CFMutableDictionaryRef> new_dictionary() {
    // The type callbacks are what make the dictionary retain its keys and values; with null
    // callbacks the entries would dangle once their CfOwned owners go out of scope.
    return CfOwned<CFMutableDictionaryRef>(
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
}

// kSecClass generic password, then the service, then the account.
CfOwned<CFMutableDictionaryRef> base_query(const std::string& service, const std::string& account) {
    CfOwned<CFMutableDictionaryRef> query = new_dictionary();
    const CfOwned<CFStringRef> service_string = cf_string(service);
    const CfOwned<CFStringRef> account_string = cf_string(account);
    CFDictionarySetValue(query.get(), kSecClass, kSecClassGenericPassword);
    CFDictionarySetValue(query.get(), kSecAttrService, service_string.get());
    CFDictionarySetValue(query.get(), kSecAttrAccount, account_string.get());
    return query;
}

// accessible carries the address of a kSecAttrAccessible constant as an integer and is cast back
// here, so it must be such an address and not an arbitrary number.
void set_value(CFMutableDictionaryRef dictionary, const std::string& data, std::uintptr_t accessible) {
    const CfOwned<CFDataRef> value = cf_data(data);
    CFDictionarySetValue(dictionary, kSecValueData, value.get());
    CFDictionarySetValue(dictionary, kSecAttrAccessible, reinterpret_cast<CFTypeRef>(accessible));
}

}  // namespace

std::uintptr_t SecurityKeychain::default_accessible() const {
    // The item can be read once the device has been unlocked after a restart, also while it is
    // locked again, and does not move to another device.
    return reinterpret_cast<std::uintptr_t>(kSecAttrAccessibleAfterFirstUnlockThisDeviceOnly);
}

int SecurityKeychain::item_exists(const std::string& service, const std::string& account) {
    const CfOwned<CFMutableDictionaryRef> query = base_query(service, account);
    CFTypeRef result = nullptr;
    // The query asks for no data or attributes, so the status alone is the answer.
    const OSStatus status = SecItemCopyMatching(query.get(), &result);
    const CfOwned<CFTypeRef> owned_result(result);
    return status;
}

int SecurityKeychain::copy_data(const std::string& service, const std::string& account,
                                std::optional<std::string>& data) {
    const CfOwned<CFMutableDictionaryRef> query = base_query(service, account);
    CFDictionarySetValue(query.get(), kSecReturnData, kCFBooleanTrue);
    // With a limit of one the result is a single CFData and not an array, which the cast below
    // relies on.
    CFDictionarySetValue(query.get(), kSecMatchLimit, kSecMatchLimitOne);
    CFTypeRef result = nullptr;
    const OSStatus status = SecItemCopyMatching(query.get(), &result);
    // Takes ownership of the result on every path. The bytes are copied into data before this
    // owner releases them.
    const CfOwned<CFTypeRef> owned_result(result);
    if (status == errSecSuccess && result != nullptr) {
        const auto bytes = static_cast<CFDataRef>(result);
        const CFIndex length = CFDataGetLength(bytes);
        const UInt8* pointer = CFDataGetBytePtr(bytes);
        // An empty item gives an empty string, which the caller can tell from an unset data.
        data = (pointer != nullptr && length > 0)
                   ? std::string(reinterpret_cast<const char*>(pointer), static_cast<std::size_t>(length))
                   : std::string();
    }
    return status;
}

int SecurityKeychain::add(const std::string& service, const std::string& account, const std::string& data,
                          std::uintptr_t accessible) {
    const CfOwned<CFMutableDictionaryRef> query = base_query(service, account);
    set_value(query.get(), data, accessible);
    // An existing item answers errSecDuplicateItem, on which IOSKeychain::set turns to update.
    return SecItemAdd(query.get(), nullptr);
}

int SecurityKeychain::update(const std::string& service, const std::string& account, const std::string& data,
                             std::uintptr_t accessible) {
    // SecItemUpdate takes the new values apart from the query that finds the item, so the class,
    // service and account stay out of this dictionary.
    const CfOwned<CFMutableDictionaryRef> attributes = new_dictionary();
    set_value(attributes.get(), data, accessible);
    const CfOwned<CFMutableDictionaryRef> query = base_query(service, account);
    return SecItemUpdate(query.get(), attributes.get());
}

int SecurityKeychain::remove(const std::string& service, const std::string& account) {
    const CfOwned<CFMutableDictionaryRef> query = base_query(service, account);
    return SecItemDelete(query.get());
}

}  // namespace quorv::tokenstore
