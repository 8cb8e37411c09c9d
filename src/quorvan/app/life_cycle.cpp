// TabloraApp's hooks that the toolkit calls once the window is up: on_start with the version
// check and the install ping, on_pause, on_resume with the mobile sign-in redirect, on_stop.
#include <chrono>
#include <string>

#include "core/http/ca_bundle.hpp"
#include "core/http/http_client.hpp"
#include "quorvan/account_calls.hpp"
#include "quorvan/app/app_members.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/signin/redirect_values.hpp"
#include "toolkit/background_call.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/python_errors.hpp"
#include "toolkit/released_gil.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::app {

namespace http = core::http;

namespace {

constexpr std::chrono::milliseconds kPingTimeout{2000};

// Posts the install record to the server; only the log tells how it went.
void ping_install_meta() {
    http::Request request;
    request.method = "POST";
    request.url = py::str(global("API_BASE_URL")).cast<std::string>() + "/ping/";
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = py::str(import_name("json", "dumps")(global("install_meta"))).cast<std::string>();
    request.timeout = kPingTimeout;
    request.ca_bundle = http::ca_bundle_from_environment();
    http::Response response;
    try {
        toolkit::ReleasedGil release;
        response = http::perform(request);
    } catch (const http::TransferError& error) {
        toolkit::log_error("Error: %s", error.what());
        return;
    }
    if (response.status == 200) {
        toolkit::log_info("Install meta Pinged successfully.");
        return;
    }
    py::object body = py::bytes(response.body).attr("decode")("utf-8", "replace");
    toolkit::log_warning("Failed to Ping install meta: %s %s", response.status, body);
}

bool oauth_in_progress(const py::object& mobile_oauth) {
    return py::bool_(py::getattr(mobile_oauth, "_oauth_in_progress", py::bool_(false)));
}

void route_android_link(const py::object& link, const py::args&) {
    try {
        global("on_deep_link_url")("android", link);
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_error_with_trace(error, "on_deep_link_url failed: %s", error.value());
    }
}

// A Google sign-in that returned to the activity while the application was in the background.
void recover_android_redirect() {
    py::object mobile_oauth = global("mobile_oauth");
    if (!oauth_in_progress(mobile_oauth)) return;
    py::object activity = global("PythonActivity").attr("mActivity");
    py::object intent = activity.attr("getIntent")();
    py::object data = intent.attr("getData")();
    if (data.is_none()) return;
    py::object link = data.attr("toString")();
    if (!py::str(link).attr("startswith")(signin::google_redirect_prefix()).cast<bool>()) return;
    intent.attr("setData")(py::none());  // the same link is not taken twice
    activity.attr("setIntent")(intent);
    mobile_oauth.attr("_oauth_in_progress") = false;
    py::cpp_function route(&route_android_link, py::name("route_android_link"));
    toolkit::schedule_once(toolkit::bind_partial(route, link), 0.0);
}

void recover_ios_redirect() {
    py::object mobile_oauth = global("mobile_oauth");
    if (!oauth_in_progress(mobile_oauth)) return;
    mobile_oauth.attr("_oauth_in_progress") = false;
    global("ios_consume_pending_deeplink")(global("PLAT_FORM"));
}

void run_logged(const py::object& target, const py::str& method, const py::args&) {
    try {
        target.attr(method)();
    } catch (py::error_already_set& error) {
        if (!toolkit::is_ordinary_error(error)) throw;
        toolkit::log_error_with_trace(error, "%s failed: %s", method, error.value());
    }
}

}  // namespace

py::object logged_clock_call(const py::object& self, const char* method) {
    return toolkit::bind_partial(py::cpp_function(&run_logged, py::name("run_logged")), self, py::str(method));
}

void on_start(py::object) {
    if (!global("is_connected")().cast<bool>()) return;
    py::object version = global("fetch_server_version")(global("APP_VERSION_URL"));
    if (py::isinstance<py::str>(version) && py::len(version) > 0) global("version_message")(version);
    ping_install_meta();
}

bool on_pause(py::object) {
    global("ws_mgr").attr("stop")();
    return true;
}

bool on_resume(py::object) {
    global("ws_mgr").attr("start")();
    const std::string platform = py::str(global("PLAT_FORM"));
    if (platform == "android") {
        toolkit::unless_python_error([] {
            recover_android_redirect();
            return py::none();
        });
    } else if (platform == "ios") {
        try {
            recover_ios_redirect();
        } catch (py::error_already_set& error) {
            if (!toolkit::is_ordinary_error(error)) throw;
            toolkit::log_error("iOS on_resume deep link fallback error: %s", error.value());
        }
    }
    return true;
}

namespace {

// On the account's worker: the server hears of the leave, then the table socket closes.
void leave_the_table(const py::object& table_ws) {
    global("api_client").attr("leave_game_table")(py::arg("table_id") = table_ws.attr("table_id"));
    table_ws.attr("disconnect")();
}

}  // namespace

// The calls not begun are dropped. The table is left on the account's worker, after the calls
// that change the session, so the window never waits for the server: the end of the run gives it
// a moment (end_of_run.hpp).
void on_stop(py::object self) {
    global("shutdown_flag").attr("set")();
    toolkit::end_session_calls();
    global("ws_mgr").attr("stop")();
    py::object table_ws = global("table_ws");
    if (!table_ws.is_none()) {
        static auto* leave = new py::object(py::cpp_function(&leave_the_table, py::name("leave_the_table")));
        on_account_lane("Leaving the table at the quit", toolkit::bind_partial(*leave, table_ws), {},
                        {py::none(), false});
        set_global("table_ws", py::none());
    }
    py::object human = screen_attr("human_player");
    if (!human.is_none()) human.attr("ready_to_play").attr("set")();
    toolkit::schedule_once(logged_clock_call(self, "stop_sounds"), 0.1);
    toolkit::log_info("==== Bye! See you next time! ====");
}

}  // namespace quorv::quorvan::app
