/*
 * Keeps JSON records in encrypted files. Saving turns a record into JSON text, seals it with the
 * key store's AES key and writes iv and ciphertext as Base64 in a small JSON envelope; loading
 * reverses these steps. Tokens have a file of their own, while the named secrets share one dict
 * that is read, changed and sealed again as a whole. The operations for tokens, files and key
 * deletion run inside guarded, which logs an error and turns it into false or None. The key is
 * created on first use.
 */
#include "tokenstore/android_storage.hpp"

#include "core/crypto/base64.hpp"
#include "core/localfile/atomic_write.hpp"
#include "core/localfile/read_file.hpp"
#include "tokenstore/module_names.hpp"
#include "tokenstore/python_support.hpp"
#include "toolkit/module_state.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::tokenstore {

namespace localfile = core::localfile;
using core::crypto::Alphabet;

namespace {

// The user data directory joined with a file name; ensure_dir creates the directory.
py::str data_file(const char* name) {
    // Looked up by name and called each time a path is needed, so no path is cached in the storage
    // object.
    const py::object directory = toolkit::module_global(kModuleName, "ensure_dir")();
    return py::module_::import("os.path").attr("join")(py::module_::import("os").attr("fspath")(directory), name);
}

std::string base64_member(const py::object& value) {
    // JSON also allows numbers, lists and objects here, so the type is checked before the cast.
    if (!py::isinstance<py::str>(value)) throw py::type_error("an envelope member is not a str");
    std::optional<std::string> bytes = core::crypto::base64_decode_lenient(value.cast<std::string>());
    if (!bytes) throw py::value_error("Incorrect padding");
    return std::move(*bytes);
}

// Builds the failure handler given to guarded. It owns copies of the log arguments and of the
// fallback value, so it can outlive this call; the message must be a literal or live as long.
template <typename Result>
auto logged(const char* message, py::tuple args, Result on_failure) {
    return [message, args = std::move(args), on_failure](const py::object& error) {
        log_error_with_trace(message, args, error);
        return on_failure;
    };
}

}  // namespace

AndroidTokenStorage::AndroidTokenStorage(std::shared_ptr<AndroidKeyStoreOps> ops) : ops_(std::move(ops)) {
    // A bridge error here leaves the constructor, so no storage object exists without its class
    // handles.
    init_android_classes();
}

void AndroidTokenStorage::init_android_classes() {
    // With JniusKeyStore these calls also fill its own class cache, which its operations use. The
    // members here serve as handles for Python to read; the storage methods do not use them.
    KeyStore = ops_->bridge_class("java.security.KeyStore");
    KeyGenerator = ops_->bridge_class("javax.crypto.KeyGenerator");
    Cipher = ops_->bridge_class("javax.crypto.Cipher");
    GCMParameterSpec = ops_->bridge_class("javax.crypto.spec.GCMParameterSpec");
    KeyProperties = ops_->bridge_class("android.security.keystore.KeyProperties");
    KeyGenParameterSpecBuilder = ops_->bridge_class("android.security.keystore.KeyGenParameterSpec$Builder");
}

py::str AndroidTokenStorage::token_file() const { return data_file(kFileName); }
py::str AndroidTokenStorage::secrets_file() const { return data_file(kSecretsFileName); }

std::unique_ptr<LoadedKeyStore> AndroidTokenStorage::get_keystore() { return ops_->load_keystore(); }

void AndroidTokenStorage::ensure_key_exists() {
    // An existing key must be kept: generating under the same alias would replace it, and files
    // sealed with the old key could no longer be decrypted.
    if (get_keystore()->contains_alias(kKeyAlias)) return;
    ops_->generate_key(kKeyAlias);
    toolkit::log_info("Created Android Keystore AES key: %s", kKeyAlias);
}

std::shared_ptr<SecretKeyHandle> AndroidTokenStorage::get_secret_key() {
    ensure_key_exists();
    // Loads the key store afresh after the possible creation, so a key made a moment ago is looked
    // up in a current view.
    std::shared_ptr<SecretKeyHandle> key = get_keystore()->get_key(kKeyAlias);
    if (!key) throw std::runtime_error(std::string("Android Keystore key not found: ") + kKeyAlias);
    return key;
}

void AndroidTokenStorage::write_envelope(const py::object& record, const py::str& path) {
    // Serialising comes first, so a record that JSON cannot express fails before a key is created
    // or a file is touched.
    const std::string payload = compact_json_text(record, false).attr("encode")("utf-8").cast<std::string>();
    const GcmEncryption sealed = ops_->encrypt(*get_secret_key(), payload);
    py::dict envelope;
    // The iv and ciphertext are arbitrary bytes, which JSON text cannot carry directly. A 12-byte
    // iv becomes 16 Base64 characters.
    envelope["iv"] = core::crypto::base64_encode(sealed.iv, Alphabet::Standard);
    envelope["ciphertext"] = core::crypto::base64_encode(sealed.ciphertext, Alphabet::Standard);
    const std::string text = json_text(envelope).attr("encode")("utf-8").cast<std::string>();
    const std::filesystem::path target = fs_path(path);
    // Written aside, forced to storage and renamed into place: never half an envelope.
    file_work([&] { localfile::write_file_atomically(target, text); });
}

py::object AndroidTokenStorage::read_envelope(const py::str& path, FileRole role) {
    // The role affects logging alone; both roles return the same results for the same file.
    const bool tokens = role == FileRole::Tokens;
    const std::filesystem::path source = fs_path(path);
    // A file that was never saved is a normal case and gives None without an error.
    if (!path_exists(source)) {
        if (tokens) toolkit::log_info("Token file not found: %s", path);
        return py::none();
    }
    const std::string content = file_work([&] { return localfile::read_whole_file(source); });
    // An envelope that is valid JSON but not an object, such as a list, has no get; the resulting
    // AttributeError goes to the caller's guard.
    const py::object envelope = json_loads(py::bytes(content).attr("decode")("utf-8"));
    const py::object iv_text = envelope.attr("get")("iv");
    const py::object ciphertext_text = envelope.attr("get")("ciphertext");
    // Tests truthiness, so an absent member, a null and an empty text all count as missing.
    if (!py::bool_(iv_text) || !py::bool_(ciphertext_text)) {
        if (tokens) {
            toolkit::log_warning("Token file missing iv/ciphertext");
        } else {
            toolkit::log_warning("Encrypted file missing iv/ciphertext: %s", path);
        }
        return py::none();
    }
    const std::string iv = base64_member(iv_text);
    const std::string ciphertext = base64_member(ciphertext_text);
    // A changed iv, a changed ciphertext or a different key makes the tag check fail and throws,
    // so no altered plaintext reaches the JSON parser.
    const std::string plaintext = ops_->decrypt(*get_secret_key(), iv, ciphertext);
    py::object record = json_loads(py::bytes(plaintext).attr("decode")("utf-8", "strict"));
    // Successful decryption does not prove the shape: encrypt_json_to_file puts no dict check on
    // its input, so a sealed list decrypts well and still gives None.
    if (!PyDict_Check(record.ptr())) {
        if (tokens) toolkit::log_warning("Decrypted token payload is not a dict");
        return py::none();
    }
    if (tokens) toolkit::log_info("Loaded and decrypted token file successfully");
    return record;
}

bool AndroidTokenStorage::save_token_android(const py::object& access, const py::object& refresh) {
    // The path is worked out inside the guard, so a failure to create the directory also ends as
    // false. A refresh of None is stored as JSON null.
    return guarded(
        [&] {
            py::dict record;
            record["access"] = access;
            record["refresh"] = refresh;
            const py::str path = token_file();
            write_envelope(record, path);
            toolkit::log_info("Saved encrypted token file: %s", path);
            return true;
        },
        logged("save_token_android failed", py::tuple(), false));
}

py::object AndroidTokenStorage::load_token_android() {
    return guarded([&] { return read_envelope(token_file(), FileRole::Tokens); },
                   logged("load_token_android failed", py::tuple(), py::object(py::none())));
}

bool AndroidTokenStorage::encrypt_json_to_file(const py::object& obj, const py::object& file_path) {
    return guarded(
        [&] {
            // str() lets the caller pass a path object as well as text, and an error from it is
            // caught by the guard.
            write_envelope(obj, py::str(file_path));
            return true;
        },
        logged("encrypt_json_to_file failed: %s", py::make_tuple(file_path), false));
}

py::object AndroidTokenStorage::decrypt_json_from_file(const py::object& file_path) {
    return guarded([&] { return read_envelope(py::str(file_path), FileRole::General); },
                   logged("decrypt_json_from_file failed: %s", py::make_tuple(file_path), py::object(py::none())));
}

py::dict AndroidTokenStorage::secrets() {
    // A missing file, a failed decryption and a non-dict payload all arrive here as something
    // other than a dict and give an empty one.
    const py::object record = decrypt_json_from_file(secrets_file());
    return PyDict_Check(record.ptr()) ? py::dict(record) : py::dict();
}

py::object AndroidTokenStorage::get_secret_android(const py::str& name) {
    const py::object value = secrets().attr("get")(name);
    // A stored value of another type, such as a number, is reported as None, the same as an
    // unknown name.
    return py::isinstance<py::str>(value) ? value : py::object(py::none());
}

bool AndroidTokenStorage::set_secret_android(const py::str& name, const py::object& value) {
    py::dict record = secrets();
    // A falsy value such as None is stored as a fixed text instead, so the name stays in the
    // record; delete_secret_android is what removes it.
    record[name] = py::bool_(value) ? value : py::object(py::str(""));
    return encrypt_json_to_file(record, secrets_file());
}

bool AndroidTokenStorage::delete_secret_android(const py::str& name) {
    py::dict record = secrets();
    // Deleting an unknown name succeeds without rewriting the file. This check also means the
    // deletion below finds its key.
    if (!record.contains(name)) return true;
    PyDict_DelItem(record.ptr(), name.ptr());
    return encrypt_json_to_file(record, secrets_file());
}

bool AndroidTokenStorage::clear_token_android() {
    return guarded(
        [&] {
            const py::str path = token_file();
            // Having no file already is the wanted end state, so a repeated clear returns true
            // too.
            if (path_exists(fs_path(path))) {
                py::module_::import("os").attr("remove")(path);
                toolkit::log_info("Deleted token file: %s", path);
            }
            return true;
        },
        logged("clear_token_android failed", py::tuple(), false));
}

bool AndroidTokenStorage::delete_keystore_key_android() {
    return guarded(
        [&] {
            // One loaded store serves both the check and the deletion. Once the key is gone, the
            // next save or load creates a new one, and files sealed under the old key no longer
            // decrypt.
            std::unique_ptr<LoadedKeyStore> keystore = get_keystore();
            if (keystore->contains_alias(kKeyAlias)) {
                keystore->delete_entry(kKeyAlias);
                toolkit::log_info("Deleted Android Keystore key: %s", kKeyAlias);
            }
            return true;
        },
        logged("delete_keystore_key_android failed", py::tuple(), false));
}

}  // namespace quorv::tokenstore
