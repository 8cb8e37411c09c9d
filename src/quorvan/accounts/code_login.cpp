// "Login with code": a worker asks the server to mail a sign-in code; back on the UI thread
// the sign-in dialog gives way to the verification code dialog for that address.
#include "quorvan/accounts/account_texts.hpp"
#include "quorvan/accounts/accounts.hpp"
#include "quorvan/accounts/form_support.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::accounts {

namespace {

// Long enough for the server's message to be read before the dialogs change.
constexpr double kMessagePause = 0.5;

void show(const py::object& state, const py::object& text) { state.attr("msg_label").attr("text") = text; }

void switch_to_code_dialog(py::object state, py::object instance, py::object email, const py::args& /*dt*/) {
    guarded("on_done", [&] {
        state.attr("login_popup").attr("dismiss")();
        open_code_dialog(instance, email, false);
    });
}

void on_done(py::object state, py::object instance, py::object email, py::tuple answer) {
    py::object message = answer[0];
    py::object error = answer[1];
    guarded("on_done", [&] {
        if (truthy(error)) {
            show(state, reply_text(error));
            return;
        }
        if (truthy(message)) show(state, reply_text(message));
        toolkit::schedule_once(toolkit::bind_partial(py::cpp_function(&switch_to_code_dialog, py::name("switch_to_code_dialog")),
                                                     state, instance, email),
                               kMessagePause);
    });
}

// The worker: touches no widget; (message, error) of the answer.
py::tuple do_request(py::object api_client, py::object email) {
    py::object message = py::str("");
    py::object error = py::str("");
    guarded("do_request", [&] {
        py::object response = api_client.attr("resend_email_code")(py::arg("email") = email);
        message = reply_field(response, "message");
        error = reply_field(response, "error");
    });
    return py::make_tuple(message, error);
}

void on_code_login(py::object state, py::object instance, const py::args& /*extra*/) {
    guarded("on_code_login", [&] {
        py::str email = stripped_text(state.attr("email_input"));
        if (!plausible_email(email)) {
            show(state, localized(text::kInvalidEmail));
            return;
        }
        show(state, localized(text::kSendingCode));
        send_from_dialog("The sign-in code", state, state.attr("login_popup"),
                         toolkit::bind_partial(py::cpp_function(&do_request, py::name("do_request")),
                                               global("api_client"), email),
                         toolkit::bind_partial(py::cpp_function(&on_done, py::name("on_done")), state, instance, email));
    });
}

}  // namespace

py::object on_code_login_handler(const py::object& state) {
    return toolkit::bind_partial(py::cpp_function(&on_code_login, py::name("on_code_login")), state);
}

}  // namespace quorv::quorvan::accounts
