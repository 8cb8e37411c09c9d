#pragma once
// Test-only stand-in for the Android key store: AES-256-GCM keys kept in memory, fresh
// 12-byte IVs chosen by the store, the tag checked on decryption.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tokenstore/android_keystore.hpp"

namespace quorv::tokenstore {

class FakeAndroidKeyStore final : public AndroidKeyStoreOps, public std::enable_shared_from_this<FakeAndroidKeyStore> {
public:
    py::object bridge_class(const char* java_name) override;
    std::unique_ptr<LoadedKeyStore> load_keystore() override;
    void generate_key(const std::string& alias) override;
    GcmEncryption encrypt(const SecretKeyHandle& key, const std::string& plaintext) override;
    std::string decrypt(const SecretKeyHandle& key, const std::string& iv, const std::string& ciphertext) override;

    // What the tests look at.
    [[nodiscard]] std::vector<std::string> aliases() const;
    [[nodiscard]] int loads() const { return loads_; }

private:
    friend class FakeLoadedKeyStore;
    std::map<std::string, std::string> keys_;  // alias -> raw AES key
    int loads_ = 0;
};

}  // namespace quorv::tokenstore
