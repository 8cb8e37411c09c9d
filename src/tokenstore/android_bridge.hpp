#pragma once
// The Android key store through the pyjnius bridge. Built only for Android.
#include <map>
#include <string>

#include "tokenstore/android_keystore.hpp"

namespace quorv::tokenstore {

class JniusKeyStore final : public AndroidKeyStoreOps {
public:
    py::object bridge_class(const char* java_name) override;
    std::unique_ptr<LoadedKeyStore> load_keystore() override;
    void generate_key(const std::string& alias) override;
    GcmEncryption encrypt(const SecretKeyHandle& key, const std::string& plaintext) override;
    std::string decrypt(const SecretKeyHandle& key, const std::string& iv, const std::string& ciphertext) override;

private:
    // A handle that bridge_class made earlier (the storage makes all six on creation).
    py::object handle(const char* java_name);

    std::map<std::string, py::object> classes_;
};

}  // namespace quorv::tokenstore
