#pragma once
// The Android back end: the tokens and the named secrets in two files of the user data
// directory, each one JSON envelope {"iv", "ciphertext"} of AES-GCM under a key that stays
// in the Android key store.
#include <pybind11/pybind11.h>

#include <memory>
#include <optional>
#include <string>

#include "tokenstore/android_keystore.hpp"

namespace quorv::tokenstore {

namespace py = pybind11;

class AndroidTokenStorage {
public:
    static constexpr const char* kKeyAlias = "iqinl_gxuwb_wce_wof";
    static constexpr const char* kFileName = "auth_secure.json";
    static constexpr const char* kSecretsFileName = "device_secrets_secure.json";

    explicit AndroidTokenStorage(std::shared_ptr<AndroidKeyStoreOps> ops);

    // The bridge's handles of the six Java classes, set by init_android_classes.
    py::object KeyStore, KeyGenerator, Cipher, GCMParameterSpec, KeyProperties, KeyGenParameterSpecBuilder;
    void init_android_classes();

    [[nodiscard]] py::str token_file() const;
    [[nodiscard]] py::str secrets_file() const;

    void ensure_key_exists();

    bool save_token_android(const py::object& access, const py::object& refresh);
    py::object load_token_android();
    bool encrypt_json_to_file(const py::object& obj, const py::object& file_path);
    py::object decrypt_json_from_file(const py::object& file_path);
    py::object get_secret_android(const py::str& name);
    bool set_secret_android(const py::str& name, const py::object& value);
    bool delete_secret_android(const py::str& name);
    bool clear_token_android();
    bool delete_keystore_key_android();

private:
    enum class FileRole { Tokens, General };

    std::unique_ptr<LoadedKeyStore> get_keystore();
    std::shared_ptr<SecretKeyHandle> get_secret_key();
    void write_envelope(const py::object& record, const py::str& path);
    py::object read_envelope(const py::str& path, FileRole role);
    py::dict secrets();

    std::shared_ptr<AndroidKeyStoreOps> ops_;
};

}  // namespace quorv::tokenstore
