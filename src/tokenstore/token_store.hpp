#pragma once
// The sign-in tokens of the one signed-in user: kept in memory, stored per platform,
// checked for expiry and renewed at the game server.
//
// Threads: every server call may come here from its own thread. `token_mutex_` guards the
// two tokens and is held only around plain C++ copies, never while taking the GIL.
// `refresh_mutex_` lets one refresh run at a time and `persist_mutex_` keeps the stored copy
// in step with memory; both are waited for with the GIL released.
#include <pybind11/pybind11.h>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace quorv::tokenstore {

namespace py = pybind11;

class TokenStore {
public:
    explicit TokenStore(std::string api_base_url);

    std::string api_base_url;
    // The files' paths as the OS gives them: a home named in another encoding is kept.
    std::filesystem::path key_path;
    std::filesystem::path token_file;
    std::string device_encryption_key_name = "device_encryption_key";
    std::filesystem::path device_encryption_key_path;
    std::string local_json_key_name_iso = "local_player_data_json";

    [[nodiscard]] py::object access_token() const;
    [[nodiscard]] py::object refresh_token() const;
    void set_access_token(const py::object& value);
    void set_refresh_token(const py::object& value);

    // Token operations and their dispatch to the platform's back end.
    [[nodiscard]] py::object get_refresh_token() const { return refresh_token(); }
    void save_tokens(const py::object& access, const py::object& refresh);
    void load_tokens();
    void clear_tokens();
    [[nodiscard]] py::object get_remaining_time() const;
    [[nodiscard]] bool is_expired() const;
    bool refresh_if_needed();
    bool refresh_access_token();

    // Desktop token files.
    py::bytes get_or_create_key();
    void save_desktop(const py::object& access, const py::object& refresh);
    py::tuple load_desktop();

    // Android and iOS back ends, over the module globals android_storage and ios_kc.
    bool save_android(const py::object& access, const py::object& refresh);
    py::tuple load_android();
    void clear_android();
    bool save_ios(const py::object& access, const py::object& refresh);
    py::tuple load_ios();
    bool clear_ios();

    // Device key and encrypted local JSON.
    py::object get_device_encryption_key();
    py::object reset_device_encryption_key();
    py::bytes get_or_create_device_key_android();
    py::bytes get_or_create_device_key_desktop();
    py::object encrypt_local_json_desktop(const py::object& data);
    py::object decrypt_local_json_desktop(const py::object& encrypted);
    bool save_encrypted_local_json(const py::object& data, const py::object& path);
    py::object load_encrypted_local_json(const py::object& path, const py::object& default_value);

private:
    struct Tokens {
        std::optional<std::string> access;
        std::optional<std::string> refresh;
    };

    // Removes the desktop token file; one that cannot be removed is logged and left.
    void clear_desktop();

    [[nodiscard]] Tokens snapshot() const;
    void set_both(Tokens tokens);
    // The answer of refresh_if_needed when it needs no request; nullopt when it does.
    [[nodiscard]] std::optional<bool> decide_without_request() const;
    // One refresh request; the caller holds refresh_mutex_.
    bool request_new_access_token();

    mutable std::mutex token_mutex_;
    Tokens tokens_;
    std::mutex refresh_mutex_;
    std::mutex persist_mutex_;
    // Why the last desktop save could not keep the tokens; empty once one could. Guarded by
    // persist_mutex_.
    std::string unkept_because_;
};

// The claims of a JWT read without verifying it; an empty dict for anything that is not one.
py::dict decode_jwt(const py::object& token);

// A new device key: 32 random bytes as padded base64url text.
py::str generate_device_encryption_key_text();

}  // namespace quorv::tokenstore
