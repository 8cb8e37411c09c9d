// The set-password request of an account that signs in only through Google or Apple: the
// site mails a link for setting a password; on success the player is signed out. A notice
// tells the outcome; a request that could not be made is only logged.
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/dashboard/dashboard_texts.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/site_request.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::dashboard {

namespace {

constexpr double kNoticeDelay = 0.1;

void show_notice(const py::object& title, const py::object& message, const py::args&) {
    try {
        global("open_warning_popup")(py::arg("title") = title, py::arg("message") = message);
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        toolkit::log_error("Error: %s", error.value());
    }
}

}  // namespace

void request_password_link(const py::object& state, const py::object& instance, const py::object& language) {
    try {
        const py::str title = in_language(text::kSetPassword, language);
        const core::http::Response response =
            post_password_reset(state.attr("user_email"), global("preferred_language"));
        py::str message;
        if (response.status == 200) {
            state.attr("dashboard_popup").attr("dismiss")();
            global("on_logout_success")(instance);
            message = in_language(text::kLinkSent, language);
            toolkit::log_info("Email for setting password sent successfully");
        } else {
            message = in_language(text::kLinkFailed, language);
            toolkit::log_warning("Email for setting password failed: %s %s", response.status, body_text(response));
        }
        py::cpp_function notice(&show_notice, py::name("show_set_password_notice"));
        toolkit::schedule_once(toolkit::bind_partial(notice, title, message), kNoticeDelay);
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        toolkit::log_error("Error: %s", error.value());
    } catch (const std::exception& error) {
        toolkit::log_error("Error: %s", py::str(error.what()));
    }
}

}  // namespace quorv::quorvan::dashboard
