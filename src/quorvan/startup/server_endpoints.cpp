// Step 20: the server's addresses, the CA bundle, the reachability and version checks,
// and the one token store and server client.
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "core/appversion/version_order.hpp"
#include "core/http/ca_bundle.hpp"
#include "core/http/http_client.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/startup/deployment_settings.hpp"
#include "quorvan/startup/steps.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_paths.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/released_gil.hpp"

namespace quorv::quorvan::startup {

namespace http = core::http;

namespace {

constexpr Bilingual kOfflineNotice{"Cannot connect to server.", "没法连接到服务器。"};
// The three pieces enclose the two version texts and carry their own spacing, so version_message
// adds none: 1.2 and 1.3 give "Current version 1.2. A new version 1.3 is available for update."
constexpr Bilingual kNoticeStart{"Current version ", "当前版本"};
constexpr Bilingual kNoticeMiddle{". A new version ", "，有新版本 "};
constexpr Bilingual kNoticeEnd{" is available for update.", " 可以更新。"};

constexpr double kHealthTimeout = 3.0;
constexpr double kVersionTimeout = 5.0;

// One GET with the GIL released; none when no answer came.
std::optional<http::Response> get(std::string url, double timeout_seconds, std::string ca_bundle) {
    http::Request request;
    request.url = std::move(url);
    // Rounded up so that a tiny positive timeout does not become zero: 0.0004 s gives 1 ms, 3.0 s
    // gives 3000 ms.
    request.timeout = std::chrono::milliseconds(static_cast<long long>(std::ceil(timeout_seconds * 1000.0)));
    request.ca_bundle = std::move(ca_bundle);
    // From here to the return no Python object may be touched. The request holds plain C++ strings
    // for that reason, and the destructor takes the GIL back on either way out.
    toolkit::ReleasedGil release;
    try {
        return http::perform(request);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// True when the health address answers 200 with a JSON object whose "status" is "ok".
bool is_connected(double timeout) {
    const std::string url = py::str(global("SITE_BASE_URL")).cast<std::string>() + "/health/";
    const auto response = get(url, timeout, http::ca_bundle_from_environment());
    // Stricter than fetch_server_version, which takes any 2xx status: here even a 204 counts as
    // not connected.
    if (!response || response->status != 200) return false;
    // A body that is not JSON raises inside the lambda and leaves healthy empty, which reads as
    // not connected. The dict check comes first because a JSON list or number has no get.
    auto healthy = toolkit::unless_python_error([&] {
        py::object body = import_name("json", "loads")(py::bytes(response->body));
        return py::bool_(py::isinstance<py::dict>(body) && body.attr("get")("status").equal(py::str("ok")));
    });
    return healthy && healthy->cast<bool>();
}

std::optional<std::string> certifi_bundle() {
    auto where = toolkit::unless_python_error([] { return import_name("certifi", "where")(); });
    if (!where) return std::nullopt;
    return toolkit::fs_path(*where).string();
}

// The version text published at `url`, trusting the certifi bundle alone; none on failure.
py::object fetch_server_version(const py::object& url) {
    const auto bundle = certifi_bundle();
    std::optional<http::Response> response;
    // Without a certifi bundle, or with a url that is not a string, no request is sent; response
    // stays empty and the call ends in the warning and none.
    if (bundle && py::isinstance<py::str>(url)) response = get(url.cast<std::string>(), kVersionTimeout, *bundle);
    if (response && response->status >= 200 && response->status < 300) {
        // Bytes that are not valid UTF-8 raise and end in none as well. The strip drops a closing
        // line break, so "1.3\n" becomes "1.3"; an empty body gives an empty string, not none.
        auto text = toolkit::unless_python_error(
            [&] { return py::bytes(response->body).attr("decode")("utf-8").attr("strip")(); });
        if (text) return *text;
    }
    toolkit::log_warning("Version check failed.");
    return py::none();
}

// Sets the new-version notice when the server's version is newer than ours.
void version_message(const py::object& server_version) {
    const std::string server = py::str(server_version);
    const std::string current = py::str(global("APP_VERSION"));
    // An equal or older server version leaves app_version_msg as it was, including an offline
    // notice set earlier.
    if (!core::appversion::is_newer(server, current)) {
        toolkit::log_info("App is up to date.");
        return;
    }
    py::object notice = localized(kNoticeStart) + py::str(current) + localized(kNoticeMiddle) + py::str(server) +
                        localized(kNoticeEnd);
    set_global("app_version_msg", notice);
    toolkit::log_info("%s", notice);
}

void ensure_ca_bundle() {
    try {
        py::object path = import_name("certifi", "where")();
        py::object environ = import_name("os", "environ");
        for (const char* name : {"SSL_CERT_FILE", "REQUESTS_CA_BUNDLE"}) {
            // Each variable is judged alone, so a bundle the user named in one stays while the
            // other is filled in. A variable set to an empty string counts as present and is kept.
            if (!environ.contains(name)) environ[name] = path;
        }
    } catch (py::error_already_set& error) {
        // An error that is_ordinary_error does not accept goes on to the caller; the others cost
        // only a warning, and start-up continues.
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_warning("ensure_ca_bundle failed: %s", error.value());
    }
}

py::object site_base_url() {
    if (!global_as<bool>("DEBUG")) return global("game_params")["network"]["web_base"];
    py::dict developer = deployment_settings()["developer_web_base"];
    const std::string platform = py::str(global("PLAT_FORM"));
    // Each mobile platform has its own key in the developer addresses; every other platform name
    // shares "desktop".
    return developer[platform == "android" || platform == "ios" ? platform.c_str() : "desktop"];
}

}  // namespace

void setup_server_objects(py::module_& m) {
    take_names(m, "QuorvCode.services.tokenstore", {"TokenStore"});
    take_names(m, "QuorvCode.services.netclient", {"NetClient"});
    // Comes before the API and version addresses, name_picture_site and the health check, which
    // all read it.
    m.attr("SITE_BASE_URL") = site_base_url();
    m.attr("API_BASE_URL") = global("SITE_BASE_URL") + py::str("/api");
    m.attr("APP_VERSION_URL") = global("SITE_BASE_URL") + py::str("/version/");
    name_picture_site();
    m.def("is_connected", &is_connected, py::arg("timeout") = kHealthTimeout,
          "True when the server's health address answers that it is ok.");
    m.attr("app_version_msg") = "";
    m.attr("exp_award_msg") = "";
    m.def("version_message", &version_message, py::arg("server_version"),
          "Sets app_version_msg when the server's version is newer than this program's.");
    m.def("ensure_ca_bundle", &ensure_ca_bundle, "Points SSL_CERT_FILE and REQUESTS_CA_BUNDLE at the CA bundle when unset.");
    // Must run before the health check below, which takes its CA bundle from the environment: a
    // REQUESTS_CA_BUNDLE filled in here is the one that check finds.
    global("ensure_ca_bundle")();
    m.def("fetch_server_version", &fetch_server_version, py::arg("url"),
          "The version text the server publishes at url, or none when it cannot be read.");

    // Start-up waits here for the answer or the failure of the request. The result is a snapshot:
    // a later is_connected call returns a fresh answer without changing isConnected.
    m.attr("isConnected") = global("is_connected")();
    if (global_as<bool>("isConnected")) {
        toolkit::log_info("顺利连接到服务器.");
    } else {
        toolkit::log_info("Cannot connect to server.");
        m.attr("app_version_msg") = localized(kOfflineNotice);
        // Only the module's list is replaced, by a copy so that the defaults stay unchanged. The
        // avatars in params are left alone, so a later save of params still holds the player's own
        // choice.
        m.attr("avatar_files") = deep_copy(global("avatar_files_default"));
    }
    // The store comes first because the client is built with it. The client also needs
    // preferred_language, so set_login_flags_and_language must have run by now.
    m.attr("token_manager") = global("TokenStore")(py::arg("api_base_url") = global("API_BASE_URL"));
    m.attr("api_client") = global("NetClient")(py::arg("base_url") = global("API_BASE_URL"),
                                               py::arg("token_manager") = global("token_manager"),
                                               py::arg("language") = global("preferred_language"));
}

}  // namespace quorv::quorvan::startup
