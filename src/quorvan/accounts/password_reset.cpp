// "Forgot password": a direct POST to the site, which mails a reset link to a registered
// address. The user gets one fixed answer whatever the site replies; only a request that
// could not be sent shows the connection error. The outcome is logged.
#include <chrono>
#include <cmath>
#include <optional>
#include <string>

#include "core/http/ca_bundle.hpp"
#include "core/http/http_client.hpp"
#include "quorvan/accounts/account_texts.hpp"
#include "quorvan/accounts/accounts.hpp"
#include "quorvan/accounts/form_support.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::accounts {

namespace {

namespace http = core::http;

constexpr double kResetTimeoutSeconds = 10.0;

void show(const py::object& state, const py::object& text) { state.attr("msg_label").attr("text") = text; }

http::Request reset_request(const py::str& email, const py::object& language) {
    py::dict body;
    body["email"] = email;
    body["language"] = language;
    http::Request request;
    request.method = "POST";
    request.url = py::str(global("SITE_BASE_URL")).cast<std::string>() + "/auth/password-reset/";
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = py::str(import_name("json", "dumps")(body)).cast<std::string>();
    const double seconds = py::float_(global("_PASSWORD_RESET_TIMEOUT")).cast<double>();
    request.timeout = std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000.0)));
    request.ca_bundle = http::ca_bundle_from_environment();
    return request;
}

// Logs what the site answered; the body is never shown to the user.
void log_answer(const http::Response& response) {
    py::bytes body(response.body);
    if (response.status != 200) {
        toolkit::log_warning("Password reset failed: %s %s", response.status,
                             body.attr("decode")("utf-8", "replace"));
        return;
    }
    try {
        toolkit::log_info("Password reset email sent: %s", import_name("json", "loads")(body));
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_ValueError)) throw;
        toolkit::log_error("Error: %s", error.value());
    }
}

void on_forgot(py::object state, const py::args& /*button*/) {
    guarded("on_forgot", [&] {
        py::str email = stripped_text(state.attr("email_input"));
        if (!plausible_email(email)) {
            show(state, localized(text::kResetInvalidEmail));
            return;
        }
        show(state, localized(text::kResetSent));
        const http::Request request = reset_request(email, state.attr("preferred_language"));
        std::optional<http::Response> response;
        std::string failure;
        {
            py::gil_scoped_release release;
            try {
                response = http::perform(request);
            } catch (const http::TransferError& error) {
                failure = error.what();
            }
        }
        if (!response) {
            toolkit::log_error("Error: %s", py::str(failure));
            show(state, localized(text::kNoConnection));
            return;
        }
        log_answer(*response);
    });
}

}  // namespace

void define_password_reset_setting(py::module_& m) { m.attr("_PASSWORD_RESET_TIMEOUT") = kResetTimeoutSeconds; }

py::object on_forgot_handler(const py::object& state) {
    return toolkit::bind_partial(py::cpp_function(&on_forgot, py::name("on_forgot")), state);
}

}  // namespace quorv::quorvan::accounts
