/*
 * Runs key store and AES-GCM operations on Java objects reached through pyjnius. Java classes are
 * found by name and cached, and the methods then make the same calls that Java code would. The key
 * itself stays a Java object inside JavaSecretKey, passed from get_key to the cipher without its
 * bytes being read here. Encryption returns an iv together with the ciphertext, and decryption
 * needs both from the same call.
 */
#include "tokenstore/android_bridge.hpp"

namespace quorv::tokenstore {

namespace {

constexpr const char* kProvider = "AndroidKeyStore";
constexpr const char* kTransformation = "AES/GCM/NoPadding";
// In bits: the tag takes the last 16 bytes of the ciphertext, so 1 byte of plaintext gives 17
// bytes.
constexpr int kTagBits = 128;

class JavaSecretKey final : public SecretKeyHandle {
public:
    explicit JavaSecretKey(py::object key) : key(std::move(key)) {}
    py::object key;
};

// The reference cast throws std::bad_cast for a handle that another key store implementation made.
const py::object& java_key(const SecretKeyHandle& key) { return dynamic_cast<const JavaSecretKey&>(key).key; }

// A Java byte[] as the bridge returns it (a sequence of signed bytes) as C++ bytes.
std::string java_bytes(const py::handle& array) {
    std::string bytes;
    // Java bytes run from -128 to 127. The mask maps them to 0..255: -1 becomes 255 and -128
    // becomes 128.
    for (const py::handle value : array) bytes += static_cast<char>(value.cast<int>() & 0xff);
    return bytes;
}

class JavaKeyStore final : public LoadedKeyStore {
public:
    explicit JavaKeyStore(py::object keystore) : keystore_(std::move(keystore)) {}
    bool contains_alias(const std::string& alias) override {
        return keystore_.attr("containsAlias")(alias).cast<bool>();
    }
    std::shared_ptr<SecretKeyHandle> get_key(const std::string& alias) override {
        // The second argument is the entry's password, which Android key store entries do not use.
        py::object key = keystore_.attr("getKey")(alias, py::none());
        if (key.is_none()) return nullptr;
        return std::make_shared<JavaSecretKey>(std::move(key));
    }
    void delete_entry(const std::string& alias) override { keystore_.attr("deleteEntry")(alias); }

private:
    py::object keystore_;
};

}  // namespace

py::object JniusKeyStore::bridge_class(const char* java_name) {
    py::object found = py::module_::import("jnius").attr("autoclass")(java_name);
    // Replaces an earlier entry, so repeating the class setup also refreshes what handle returns.
    classes_[java_name] = found;
    return found;
}

py::object JniusKeyStore::handle(const char* java_name) {
    const auto found = classes_.find(java_name);
    // A class not asked for before is fetched and cached here, so callers need not rely on the
    // setup order.
    return found != classes_.end() ? found->second : bridge_class(java_name);
}

std::unique_ptr<LoadedKeyStore> JniusKeyStore::load_keystore() {
    py::object keystore = handle("java.security.KeyStore").attr("getInstance")(kProvider);
    // A Java KeyStore must be loaded before use; alias queries on an unloaded one throw.
    keystore.attr("load")(py::none());
    return std::make_unique<JavaKeyStore>(std::move(keystore));
}

void JniusKeyStore::generate_key(const std::string& alias) {
    const py::object properties = handle("android.security.keystore.KeyProperties");
    py::object generator = handle("javax.crypto.KeyGenerator").attr("getInstance")(properties.attr("KEY_ALGORITHM_AES"), kProvider);
    // The purposes are bit flags, 1 for encrypt and 2 for decrypt, giving 3 for a key that does
    // both.
    const py::object purposes = properties.attr("PURPOSE_ENCRYPT") | properties.attr("PURPOSE_DECRYPT");
    py::object builder = handle("android.security.keystore.KeyGenParameterSpec$Builder")(alias, purposes);
    builder.attr("setBlockModes")(properties.attr("BLOCK_MODE_GCM"));
    builder.attr("setEncryptionPaddings")(properties.attr("ENCRYPTION_PADDING_NONE"));
    // With this set the key store refuses an iv chosen by the caller. That is why encrypt passes
    // none and reads back the generated one.
    builder.attr("setRandomizedEncryptionRequired")(true);
    generator.attr("init")(builder.attr("build")());
    // The returned key is dropped because the key store keeps it under the alias, where get_key
    // finds it.
    generator.attr("generateKey")();
}

GcmEncryption JniusKeyStore::encrypt(const SecretKeyHandle& key, const std::string& plaintext) {
    const py::object cipher_class = handle("javax.crypto.Cipher");
    py::object cipher = cipher_class.attr("getInstance")(kTransformation);
    cipher.attr("init")(cipher_class.attr("ENCRYPT_MODE"), java_key(key));
    GcmEncryption result;
    result.ciphertext = java_bytes(cipher.attr("doFinal")(py::bytes(plaintext)));
    // Must come from the same cipher object: the iv is new for each encryption, and the ciphertext
    // cannot be decrypted without it.
    result.iv = java_bytes(cipher.attr("getIV")());
    return result;
}

std::string JniusKeyStore::decrypt(const SecretKeyHandle& key, const std::string& iv, const std::string& ciphertext) {
    const py::object cipher_class = handle("javax.crypto.Cipher");
    py::object cipher = cipher_class.attr("getInstance")(kTransformation);
    const py::object spec = handle("javax.crypto.spec.GCMParameterSpec")(kTagBits, py::bytes(iv));
    cipher.attr("init")(cipher_class.attr("DECRYPT_MODE"), java_key(key), spec);
    return java_bytes(cipher.attr("doFinal")(py::bytes(ciphertext)));
}

}  // namespace quorv::tokenstore
