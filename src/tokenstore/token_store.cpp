#include "tokenstore/token_store.hpp"

#include "core/http/ca_bundle.hpp"
#include "core/http/http_client.hpp"
#include "tokenstore/module_names.hpp"
#include "tokenstore/platform_dispatch.hpp"
#include "tokenstore/python_support.hpp"
#include "toolkit/lone_surrogates.hpp"
#include "toolkit/module_state.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::tokenstore {

namespace http = core::http;

namespace {

constexpr int kRefreshMarginSeconds = 60;

std::filesystem::path expand_home(const char* path) { return fs_path(py::module_::import("os.path").attr("expanduser")(path)); }

bool present(const std::optional<std::string>& token) { return token && !token->empty(); }

py::object to_python(const std::optional<std::string>& token) {
    return token ? py::object(py::str(*token)) : py::object(py::none());
}

std::optional<std::string> token_value(const py::object& value) {
    if (value.is_none()) return std::nullopt;
    if (!py::isinstance<py::str>(value)) {
        throw py::type_error("a token is a str or None, not " +
                             py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>());
    }
    return value.cast<std::string>();
}

// What a back end loaded: its texts, and none for anything else. A text holding a lone
// surrogate (stored as its JSON escape) is no token either: no request could carry it.
std::optional<std::string> loaded_value(const py::handle& value) {
    if (!py::isinstance<py::str>(value)) return std::nullopt;
    if (toolkit::holds_lone_surrogate(value)) {
        toolkit::log_warning("A stored sign-in token holds a lone surrogate; it is dropped.");
        return std::nullopt;
    }
    return value.cast<std::string>();
}

// A present token as it is; none, the empty text or any other value as the empty text.
std::string present_or_empty(const py::object& value) {
    if (py::isinstance<py::str>(value) && py::len(value) > 0) return value.cast<std::string>();
    return {};
}

// Waits for `mutex` with the GIL released, so its holder can still run Python.
std::unique_lock<std::mutex> lock_released(std::mutex& mutex) {
    toolkit::ReleasedGil unlocked;
    return std::unique_lock<std::mutex>(mutex);
}

std::chrono::milliseconds refresh_timeout() {
    const double seconds = toolkit::module_global(kModuleName, "_REFRESH_TIMEOUT").cast<double>();
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000.0));
}

py::str body_text(const http::Response& response) {
    return py::bytes(response.body).attr("decode")("utf-8", "replace");
}

}  // namespace

TokenStore::TokenStore(std::string url)
    : api_base_url(std::move(url)),
      key_path(expand_home("~/.secure_tokens.key")),
      token_file(expand_home("~/.secure_tokens.dat")),
      device_encryption_key_path(expand_home("~/.quorvan_device_encryption.key")) {
    load_tokens();
}

TokenStore::Tokens TokenStore::snapshot() const {
    const std::lock_guard lock(token_mutex_);
    return tokens_;
}

void TokenStore::set_both(Tokens tokens) {
    const std::lock_guard lock(token_mutex_);
    tokens_ = std::move(tokens);
}

py::object TokenStore::access_token() const { return to_python(snapshot().access); }
py::object TokenStore::refresh_token() const { return to_python(snapshot().refresh); }

void TokenStore::set_access_token(const py::object& value) {
    std::optional<std::string> token = token_value(value);
    const std::lock_guard lock(token_mutex_);
    tokens_.access = std::move(token);
}

void TokenStore::set_refresh_token(const py::object& value) {
    std::optional<std::string> token = token_value(value);
    const std::lock_guard lock(token_mutex_);
    tokens_.refresh = std::move(token);
}

void TokenStore::save_tokens(const py::object& access, const py::object& refresh) {
    const auto persisting = lock_released(persist_mutex_);
    const std::string new_access = present_or_empty(access);
    const std::string new_refresh = present_or_empty(refresh);
    set_both({new_access, new_refresh});
    const py::str stored_access(new_access);
    const py::str stored_refresh(new_refresh);
    switch (current_platform()) {
        case Platform::Android:
            if (!save_android(stored_access, stored_refresh)) throw std::runtime_error("Failed to store the sign-in tokens");
            break;
        case Platform::Ios:
            if (!save_ios(stored_access, stored_refresh)) throw std::runtime_error("Failed to store the sign-in tokens");
            break;
        case Platform::Desktop:
            // Tokens that cannot be stored (no key can be kept, the file cannot be written)
            // still sign this session in; the log says why once, until the cause changes.
            guarded(
                [&] {
                    save_desktop(stored_access, stored_refresh);
                    tokens_unkept_.clear();
                },
                [&](const py::object& error) {
                    if (tokens_unkept_.is_new(error))
                        toolkit::log_warning("The sign-in tokens are kept for this session only: %s", error);
                });
            break;
    }
}

void TokenStore::load_tokens() {
    const auto persisting = lock_released(persist_mutex_);
    py::tuple pair;
    switch (current_platform()) {
        case Platform::Android: pair = load_android(); break;
        case Platform::Ios: pair = load_ios(); break;
        case Platform::Desktop: pair = load_desktop(); break;
    }
    set_both({loaded_value(pair[0]), loaded_value(pair[1])});
}

void TokenStore::clear_tokens() {
    const auto persisting = lock_released(persist_mutex_);
    set_both({std::string(), std::string()});
    switch (current_platform()) {
        case Platform::Android: clear_android(); break;
        case Platform::Ios: clear_ios(); break;
        case Platform::Desktop: clear_desktop(); break;
    }
}

py::object TokenStore::get_remaining_time() const {
    const std::optional<std::string> access = snapshot().access;
    if (!present(access)) return py::int_(0);
    py::object exp = decode_jwt(py::str(*access)).attr("get")("exp", 0);
    // A claim that is not a number counts as missing.
    if (PyBool_Check(exp.ptr()) || !(PyLong_Check(exp.ptr()) || PyFloat_Check(exp.ptr()))) exp = py::int_(0);
    const py::object now = py::int_(py::module_::import("time").attr("time")());
    return exp - now;
}

bool TokenStore::is_expired() const { return get_remaining_time() <= py::int_(0); }

std::optional<bool> TokenStore::decide_without_request() const {
    const bool fresh = !(get_remaining_time() < py::int_(kRefreshMarginSeconds));
    // Without a refresh token nothing can be renewed: a fresh access token is still good.
    if (!present(snapshot().refresh)) return fresh;
    if (fresh) return true;
    return std::nullopt;
}

bool TokenStore::refresh_if_needed() {
    if (const std::optional<bool> decided = decide_without_request()) return *decided;
    const auto refreshing = lock_released(refresh_mutex_);
    // Another thread may have renewed the token while this one waited.
    if (const std::optional<bool> decided = decide_without_request()) return *decided;
    return request_new_access_token();
}

bool TokenStore::refresh_access_token() {
    const auto refreshing = lock_released(refresh_mutex_);
    return request_new_access_token();
}

// Only a definite refusal signs the user out: a 4xx answer, or a 200 answer without an
// access token. An unreachable server, a time-out, a 5xx or a garbled answer keeps both
// tokens so that the next call tries again.
bool TokenStore::request_new_access_token() {
    const std::optional<std::string> sent = snapshot().refresh;
    py::dict body;
    body["refresh"] = to_python(sent);
    http::Request request;
    request.method = "POST";
    request.url = api_base_url + "/token/refresh/";
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = json_text(body).cast<std::string>();
    request.timeout = refresh_timeout();
    request.ca_bundle = http::ca_bundle_from_environment();

    http::Response response;
    try {
        toolkit::ReleasedGil unlocked;
        response = http::perform(request);
    } catch (const http::TransferError& error) {
        toolkit::log_error("Exception during token refresh: %s", error.what());
        return false;
    }

    if (response.status == 200) {
        const auto failed = [](const py::object& error) {
            toolkit::log_error("Exception during token refresh: %s", error);
            return std::optional<py::object>();
        };
        const std::optional<py::object> access = guarded(
            [&]() -> std::optional<py::object> {
                py::object answer = json_loads(py::bytes(response.body));
                if (!PyDict_Check(answer.ptr())) throw py::type_error("the refresh answer is not a JSON object");
                return py::object(answer.attr("get")("access"));
            },
            failed);
        if (!access) return false;
        if (py::isinstance<py::str>(*access) && py::len(*access) > 0) {
            // A sign-out or a new sign-in while the request ran makes this answer stale.
            if (snapshot().refresh != sent) return present(snapshot().access);
            return guarded(
                [&] {
                    save_tokens(*access, to_python(snapshot().refresh));
                    return true;
                },
                [](const py::object& error) {
                    toolkit::log_error("Exception during token refresh: %s", error);
                    return false;
                });
        }
    } else {
        toolkit::log_error("Token refresh failed: %s %s", response.status, body_text(response));
        if (response.status < 400 || response.status >= 500) return false;
    }
    if (snapshot().refresh == sent) clear_tokens();
    return false;
}

}  // namespace quorv::tokenstore
