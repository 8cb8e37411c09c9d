// "Forgot password": a direct POST to the site, sent from a worker, which mails a reset link to
// a registered address. The user gets one fixed answer whatever the site replies; only a
// request that could not be sent shows the connection error. The outcome is logged.
#include "core/http/http_client.hpp"
#include "quorvan/accounts/account_texts.hpp"
#include "quorvan/accounts/accounts.hpp"
#include "quorvan/accounts/form_support.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/site_request.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::accounts {

namespace {

namespace http = core::http;

constexpr double kResetTimeoutSeconds = 10.0;

void show(const py::object& state, const py::object& text) { state.attr("msg_label").attr("text") = text; }

// Logs what the site answered; the body is never shown to the user.
void log_answer(const http::Response& response) {
    if (response.status != 200) {
        toolkit::log_warning("Password reset failed: %s %s", response.status, body_text(response));
        return;
    }
    try {
        toolkit::log_info("Password reset email sent: %s", import_name("json", "loads")(py::bytes(response.body)));
    } catch (py::error_already_set& error) {
        // Not JSON, or nested deeper than json reads.
        if (!error.matches(PyExc_ValueError) && !error.matches(PyExc_RecursionError)) throw;
        toolkit::log_error("Error: %s", error.value());
    }
}

// On the worker: true once the site answered (its answer logged), false when no answer came.
bool ask_for_reset(const py::object& email, const py::object& language) {
    try {
        log_answer(post_password_reset(email, language));
        return true;
    } catch (const http::TransferError& error) {
        toolkit::log_error("Error: %s", py::str(error.what()));
        return false;
    }
}

void show_reset(py::object state, bool answered) {
    if (!answered) show(state, localized(text::kNoConnection));
}

void on_forgot(py::object state, const py::args& /*button*/) {
    guarded("on_forgot", [&] {
        py::str email = stripped_text(state.attr("email_input"));
        if (!plausible_email(email)) {
            show(state, localized(text::kResetInvalidEmail));
            return;
        }
        show(state, localized(text::kResetSent));
        send_from_dialog("The password reset", state, state.attr("login_popup"),
                         toolkit::bind_partial(py::cpp_function(&ask_for_reset, py::name("ask_for_reset")), email,
                                               state.attr("preferred_language")),
                         toolkit::bind_partial(py::cpp_function(&show_reset, py::name("show_reset")), state));
    });
}

}  // namespace

void define_password_reset_setting(py::module_& m) { m.attr("_PASSWORD_RESET_TIMEOUT") = kResetTimeoutSeconds; }

py::object on_forgot_handler(const py::object& state) {
    return toolkit::bind_partial(py::cpp_function(&on_forgot, py::name("on_forgot")), state);
}

}  // namespace quorv::quorvan::accounts
