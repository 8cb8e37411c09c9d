// The device encryption key and the encrypted local JSON documents (the player records).
#include "core/crypto/fernet.hpp"
#include "core/localfile/atomic_write.hpp"
#include "core/localfile/directories.hpp"
#include "core/localfile/read_file.hpp"
#include "tokenstore/key_file.hpp"
#include "tokenstore/platform_dispatch.hpp"
#include "tokenstore/python_support.hpp"
#include "tokenstore/token_store.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::tokenstore {

namespace localfile = core::localfile;
using core::crypto::FernetKey;

namespace {

// None means no default was given and becomes a new empty dict; any other default comes back as
// the same object, not a copy.
py::object default_or_empty_record(const py::object& default_value) {
    return default_value.is_none() ? py::object(py::dict()) : default_value;
}

}  // namespace

py::str generate_device_encryption_key_text() { return py::str(FernetKey::generate_text()); }

// Has no key to give on iOS and answers None, so encrypt_local_json_desktop and
// decrypt_local_json_desktop check the platform before they cast the result to text.
py::object TokenStore::get_device_encryption_key() {
    switch (current_platform()) {
        case Platform::Ios: return py::none();
        case Platform::Android: return get_or_create_device_key_android();
        case Platform::Desktop: break;
    }
    return get_or_create_device_key_desktop();
}

py::bytes TokenStore::get_or_create_device_key_android() {
    const py::object storage = android_storage();
    const py::object existing = storage.attr("get_secret_android")(device_encryption_key_name);
    // A stored secret that is no key (damaged, or not ASCII) is replaced like a missing one.
    if (py::isinstance<py::str>(existing) && py::bool_(existing.attr("isascii")()) &&
        whole_fernet_key(existing.cast<std::string>())) {
        return existing.attr("encode")("ascii");
    }
    const py::str key_text = generate_device_encryption_key_text();
    // The key goes out only after the storage reports it saved; data encrypted with an unsaved key
    // could not be read once a later call made another.
    if (!py::bool_(storage.attr("set_secret_android")(device_encryption_key_name, key_text)))
        throw std::runtime_error("Failed to save Android device encryption key");
    return key_text.attr("encode")("ascii");
}

py::bytes TokenStore::get_or_create_device_key_desktop() {
    try {
        // trimmed_fernet_key accepts a key with white space around it: a file of 44 key bytes and
        // a newline gives back the 44 bytes.
        return py::bytes(kept_key(path_text(device_encryption_key_path), "device encryption key", trimmed_fernet_key));
    } catch (...) {
        // The conversion must run inside this catch block, as it rethrows the current error to
        // find its type; the bare throw below then passes the original on to the caller.
        log_error_with_trace("Failed to get/create desktop device encryption key", py::tuple(), current_error_as_python());
        throw;
    }
}

py::object TokenStore::reset_device_encryption_key() {
    switch (current_platform()) {
        case Platform::Android: return android_storage().attr("delete_secret_android")(device_encryption_key_name);
        case Platform::Ios: return ios_keychain().attr("delete")(device_encryption_key_name);
        case Platform::Desktop: break;
    }
    return py::bool_(guarded(
        [&] {
            // A missing file already counts as reset, so a repeated call answers True as well. The
            // next key request then makes a new key, which cannot open documents encrypted with
            // the old one.
            if (path_exists(device_encryption_key_path))
                py::module_::import("os").attr("remove")(path_text(device_encryption_key_path));
            return true;
        },
        [](const py::object& error) {
            log_error_with_trace("Failed to reset desktop device encryption key", py::tuple(), error);
            return false;
        }));
}

py::object TokenStore::encrypt_local_json_desktop(const py::object& data) {
    require_record(data, "data");
    if (current_platform() != Platform::Desktop) return py::none();
    // Values JSON cannot hold, such as a date, are stored as their str() and come back as text,
    // not as their first type.
    const std::string raw = compact_json_text(data, true).attr("encode")("utf-8").cast<std::string>();
    const FernetKey key(get_device_encryption_key().cast<std::string>());
    return py::bytes(key.encrypt(raw));
}

// Reverses encrypt_local_json_desktop: Fernet decryption, UTF-8, then JSON. Errors go to the
// caller, and load_encrypted_local_json turns them into a log line and the default.
py::object TokenStore::decrypt_local_json_desktop(const py::object& encrypted) {
    if (!PyBytes_Check(encrypted.ptr())) {
        throw py::type_error("encrypted must be bytes, not " +
                             py::str(py::type::handle_of(encrypted).attr("__name__")).cast<std::string>());
    }
    if (current_platform() != Platform::Desktop) return py::none();
    const FernetKey key(get_device_encryption_key().cast<std::string>());
    const std::string raw = key.decrypt(std::string(py::bytes(encrypted)));
    py::object record = json_loads(py::bytes(raw).attr("decode")("utf-8"));
    if (!PyDict_Check(record.ptr())) throw py::type_error("the decrypted document is not a JSON object");
    return record;
}

// Reports the write's outcome on every platform: a document that could not be stored
// gives false, not true.
bool TokenStore::save_encrypted_local_json(const py::object& data, const py::object& path) {
    // Checked before the platform is, so a value that is no dict raises TypeError everywhere
    // before a folder or file is touched.
    require_record(data, "data");
    const Platform platform = current_platform();
    if (platform == Platform::Android)
        return py::bool_(android_storage().attr("encrypt_json_to_file")(data, py::str(path)));
    const std::filesystem::path target = fs_path(path);
    file_work([&] { localfile::make_directories(target.parent_path()); });
    std::string content;
    if (platform == Platform::Ios) {
        if (!py::bool_(ios_keychain().attr("set")(local_json_key_name_iso, compact_json_text(data, true)))) return false;
        // The keychain holds the document on iOS. This one byte only makes the file exist and not
        // be empty, the two things load_encrypted_local_json tests there besides the keychain's
        // own answer.
        content = "\x01";
    } else {
        // Encryption ends before the write begins, so an error here leaves a file already at the
        // target as it was.
        content = encrypt_local_json_desktop(data).cast<std::string>();
    }
    file_work([&] { localfile::write_file_atomically(target, content); });
    return true;
}

py::object TokenStore::load_encrypted_local_json(const py::object& path, const py::object& default_value) {
    const Platform platform = current_platform();
    if (platform == Platform::Android) return android_storage().attr("decrypt_json_from_file")(py::str(path));
    const std::filesystem::path source = fs_path(path);
    // No file yet is an ordinary state and gives the default without a log line; an error further
    // down is logged first.
    if (!path_exists(source)) return default_or_empty_record(default_value);
    return guarded(
        [&]() -> py::object {
            const std::string content = file_work([&] { return localfile::read_whole_file(source); });
            if (platform == Platform::Ios) {
                const py::object raw = ios_keychain().attr("get")(local_json_key_name_iso);
                if (raw.is_none() || !py::bool_(raw) || content.empty()) return default_or_empty_record(default_value);
                return json_loads(raw);
            }
            return decrypt_local_json_desktop(py::bytes(content));
        },
        [&](const py::object& error) {
            log_error_with_trace("load_encrypted_local_json failed: %s", py::make_tuple(path), error);
            return default_or_empty_record(default_value);
        });
}

}  // namespace quorv::tokenstore
