// The set-password request of an account that signs in only through Google or Apple: the
// site mails a link for setting a password, asked for on a worker; on success the player is
// signed out. A notice tells the outcome; a request that could not be made is only logged.
#include "quorvan/account_calls.hpp"
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/dashboard/dashboard_texts.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/server_request.hpp"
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

void notice_later(const py::str& title, const py::str& message) {
    py::cpp_function notice(&show_notice, py::name("show_set_password_notice"));
    popups::open_after(kNoticeDelay, toolkit::bind_partial(notice, title, message));
}

void notice_after_sign_out(const py::str& title, const py::str& message, const py::object& /*outcome*/) {
    toolkit::log_info("Email for setting password sent successfully");
    notice_later(title, message);
}

// On the worker: the site's (status, body text), or None when no answer came (logged).
py::object ask_for_link(const py::object& email, const py::object& language) {
    try {
        const core::http::Response response = post_password_reset(email, language);
        return py::make_tuple(response.status, body_text(response));
    } catch (const std::exception& error) {
        toolkit::log_error("Error: %s", py::str(error.what()));
        return py::none();
    }
}

void show_link_answer(const py::object& state, const py::object& instance, const py::object& language,
                      const py::object& answer) {
    if (answer.is_none()) return;
    const py::str title = in_language(text::kSetPassword, language);
    const py::tuple site = answer;
    if (site[0].cast<long>() == 200) {
        state.attr("dashboard_popup").attr("dismiss")();
        py::cpp_function notice(&notice_after_sign_out, py::name("notice_after_sign_out"));
        sign_out_in_background(instance, false, toolkit::bind_partial(notice, title, in_language(text::kLinkSent, language)));
        return;
    }
    toolkit::log_warning("Email for setting password failed: %s %s", site[0], site[1]);
    notice_later(title, in_language(text::kLinkFailed, language));
}

}  // namespace

// One request at a time for the opening: a press while one is on its way sends nothing more.
void request_password_link(const py::object& state, const py::object& instance, const py::object& language) {
    try {
        py::cpp_function ask(&ask_for_link, py::name("ask_for_password_link"));
        py::cpp_function show(&show_link_answer, py::name("show_password_link_answer"));
        popups::request_once(state, {"The set-password request",
                                     toolkit::bind_partial(ask, state.attr("user_email"), global("preferred_language")),
                                     toolkit::bind_partial(show, state, instance, language)});
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        toolkit::log_error("Error: %s", error.value());
    }
}

}  // namespace quorv::quorvan::dashboard
