#pragma once
// The Android key store and AES-GCM cipher as the Android back end uses them. The real
// implementation goes through the pyjnius bridge and exists only in Android builds; the
// tests use a fake over OpenSSL. Every call runs with the GIL held.
#include <pybind11/pybind11.h>

#include <memory>
#include <string>

namespace quorv::tokenstore {

namespace py = pybind11;

// A key that never leaves the key store; only the cipher can use it.
class SecretKeyHandle {
public:
    virtual ~SecretKeyHandle() = default;
};

// KeyStore.getInstance("AndroidKeyStore") after load(None).
class LoadedKeyStore {
public:
    virtual ~LoadedKeyStore() = default;
    virtual bool contains_alias(const std::string& alias) = 0;
    // getKey(alias, None): null when there is no such entry.
    virtual std::shared_ptr<SecretKeyHandle> get_key(const std::string& alias) = 0;
    virtual void delete_entry(const std::string& alias) = 0;
};

struct GcmEncryption {
    std::string ciphertext;  // doFinal: the encrypted payload followed by the 16-byte tag
    std::string iv;          // getIV after doFinal: the key store's own choice
};

class AndroidKeyStoreOps {
public:
    virtual ~AndroidKeyStoreOps() = default;
    // autoclass(java_name): the bridge's handle for a Java class.
    virtual py::object bridge_class(const char* java_name) = 0;
    virtual std::unique_ptr<LoadedKeyStore> load_keystore() = 0;
    // A KeyGenerator for AES in "AndroidKeyStore", initialised with a KeyGenParameterSpec for
    // the alias: encrypt and decrypt, GCM, no padding, randomized encryption required.
    virtual void generate_key(const std::string& alias) = 0;
    // Cipher "AES/GCM/NoPadding": init(ENCRYPT_MODE, key), doFinal(plaintext), getIV().
    virtual GcmEncryption encrypt(const SecretKeyHandle& key, const std::string& plaintext) = 0;
    // init(DECRYPT_MODE, key, GCMParameterSpec(128, iv)), doFinal(ciphertext); throws when
    // the tag does not match.
    virtual std::string decrypt(const SecretKeyHandle& key, const std::string& iv, const std::string& ciphertext) = 0;
};

}  // namespace quorv::tokenstore
