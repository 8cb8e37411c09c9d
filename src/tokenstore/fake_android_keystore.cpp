/*
 * Keeps raw keys in one map that every loaded view shares, so a key generated or deleted through
 * one path is seen by all views at once. A caller loads a view, fetches a key handle by alias and
 * passes it back to encrypt or decrypt.
 */
#include "tokenstore/fake_android_keystore.hpp"

#include "core/crypto/aes_gcm.hpp"
#include "core/crypto/random_bytes.hpp"

namespace quorv::tokenstore {

namespace {

constexpr std::size_t kKeySize = 32;
constexpr std::size_t kIvSize = 12;

class FakeSecretKey final : public SecretKeyHandle {
public:
    explicit FakeSecretKey(std::string raw) : raw(std::move(raw)) {}
    std::string raw;
};

// The reference cast throws std::bad_cast when the handle was not made by this fake.
const std::string& raw_key(const SecretKeyHandle& key) { return dynamic_cast<const FakeSecretKey&>(key).raw; }

}  // namespace

class FakeLoadedKeyStore final : public LoadedKeyStore {
public:
    explicit FakeLoadedKeyStore(std::shared_ptr<FakeAndroidKeyStore> store) : store_(std::move(store)) {}
    bool contains_alias(const std::string& alias) override { return store_->keys_.contains(alias); }
    std::shared_ptr<SecretKeyHandle> get_key(const std::string& alias) override {
        const auto found = store_->keys_.find(alias);
        if (found == store_->keys_.end()) return nullptr;
        // The handle holds its own copy of the key, so it keeps working after delete_entry or a
        // new generate_key.
        return std::make_shared<FakeSecretKey>(found->second);
    }
    void delete_entry(const std::string& alias) override { store_->keys_.erase(alias); }

private:
    std::shared_ptr<FakeAndroidKeyStore> store_;
};

py::object FakeAndroidKeyStore::bridge_class(const char* java_name) { return py::str(java_name); }

std::unique_ptr<LoadedKeyStore> FakeAndroidKeyStore::load_keystore() {
    ++loads_;
    // shared_from_this needs the store to be owned by a shared_ptr already; otherwise it throws
    // std::bad_weak_ptr.
    return std::make_unique<FakeLoadedKeyStore>(shared_from_this());
}

// An existing alias gets a new key, and texts sealed under the old one no longer open with it.
void FakeAndroidKeyStore::generate_key(const std::string& alias) { keys_[alias] = core::crypto::random_bytes(kKeySize); }

GcmEncryption FakeAndroidKeyStore::encrypt(const SecretKeyHandle& key, const std::string& plaintext) {
    GcmEncryption result;
    // GCM must not reuse an IV under one key, so each call draws a new one and returns it for
    // decrypt.
    result.iv = core::crypto::random_bytes(kIvSize);
    result.ciphertext = core::crypto::aes_gcm_seal(raw_key(key), result.iv, plaintext);
    return result;
}

std::string FakeAndroidKeyStore::decrypt(const SecretKeyHandle& key, const std::string& iv, const std::string& ciphertext) {
    return core::crypto::aes_gcm_open(raw_key(key), iv, ciphertext);
}

std::vector<std::string> FakeAndroidKeyStore::aliases() const {
    std::vector<std::string> names;
    for (const auto& entry : keys_) names.push_back(entry.first);
    return names;
}

}  // namespace quorv::tokenstore
