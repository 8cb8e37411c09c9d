// "Sign In" and "Register" of the sign-in form: each checks what was typed, shows a waiting
// text and sends its request from a clock callback, on a worker; the answer is shown on the
// UI thread when it comes.
#include "core/accountform/form_checks.hpp"
#include "quorvan/accounts/account_texts.hpp"
#include "quorvan/accounts/accounts.hpp"
#include "quorvan/accounts/form_support.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::accounts {

namespace {

// Seconds between showing a text and taking the next step, which gives the UI loop time to draw
// the label first. Used before both requests and before the activation dialog opens.
constexpr double kRequestDelay = 0.1;

void show(const py::object& state, const py::object& text) { state.attr("msg_label").attr("text") = text; }

// The e-mail and password of the form, checked; none when a check failed (its text is shown).
std::optional<std::pair<py::str, py::str>> checked_fields(const py::object& state) {
    // Both fields go through stripped_text, and that result, not the raw input, is what gets
    // checked and later sent.
    py::str email = stripped_text(state.attr("email_input"));
    py::str password = stripped_text(state.attr("pass_input"));
    // The address is checked first, so when both fields are wrong only the e-mail text appears.
    if (!plausible_email(email)) {
        show(state, localized(text::kInvalidEmail));
        return std::nullopt;
    }
    if (!long_enough_password(password)) {
        show(state, localized(text::kShortPassword));
        return std::nullopt;
    }
    return std::pair{email, password};
}

// On the worker: the server's reply record.
py::object sign_in(const py::object& api_client, const py::object& email, const py::object& password,
                   const py::object& language, const py::object& install_id) {
    // The body is parsed on the worker too. Unlike in the registration, a body that is not JSON is
    // not replaced by an empty record: the exception leaves this call.
    return api_client.attr("login")(email, password, py::arg("language") = language, py::arg("install_id") = install_id)
        .attr("json")();
}

void show_sign_in(py::object state, py::object reply) {
    // An error outranks everything else in the reply: with one present, neither the message nor a
    // token is looked at.
    py::object error = reply_field(reply, "error");
    if (truthy(error)) {
        show(state, reply_text(error));
        return;
    }
    show(state, reply_text(reply_field(reply, "message")));
    // The access token decides whether the player is signed in. A reply with only a message shows
    // it and leaves the dialog open.
    if (truthy(reply_field(reply, "access_token"))) complete_sign_in_then_close(reply, state.attr("login_popup"));
}

// The arguments arrive in three stages: on_login_handler binds the state, on_login binds the typed
// fields, and the clock adds its elapsed time. The client, language and install id are read here
// and bound, so the worker does not read the dialog state for them.
void start_login(py::object state, py::object email, py::object password, const py::args& /*dt*/) {
    guarded("start_login", [&] {
        sign_in_from_dialog("The sign-in", state, state.attr("login_popup"),
                            toolkit::bind_partial(py::cpp_function(&sign_in, py::name("sign_in")), global("api_client"),
                                                  email, password, state.attr("preferred_language"), global("INSTALL_ID")),
                            toolkit::bind_partial(py::cpp_function(&show_sign_in, py::name("show_sign_in")), state));
    });
}

void on_login(py::object state, const py::args& /*button*/) {
    guarded("on_login", [&] {
        const auto fields = checked_fields(state);
        // checked_fields has already put the reason in the label.
        if (!fields) return;
        show(state, localized(text::kLoggingIn));
        // The step is taken from the state, not called directly, so on_login_handler must have
        // stored it there before the button can work.
        toolkit::schedule_once(toolkit::bind_partial(state.attr("start_login"), fields->first, fields->second), kRequestDelay);
    });
}

// The reply body as a record; a body that is not a JSON object reads as an empty one.
py::object reply_record(const py::object& response) {
    try {
        py::object body = response.attr("json")();
        return py::isinstance<py::dict>(body) ? body : py::dict();
    } catch (py::error_already_set& error) {
        // A body that cannot be decoded raises a ValueError or a subclass of it; other Python
        // errors are passed on.
        if (!error.matches(PyExc_ValueError)) throw;
        return py::dict();
    }
}

// Field errors give the first e-mail error followed by the first password error; a record
// that has neither, and any other error, shows as it is.
py::str registration_error_text(const py::object& error) {
    if (!py::isinstance<py::dict>(error)) return reply_text(error);
    py::str joined("");
    // The order of this list is the order of the text. For {"email": ["A.", "B."], "password":
    // "C."} the loop takes "A." and then "C.", and joins them with no separator.
    for (const char* field : {"email", "password"}) {
        py::object entry = error.attr("get")(field);
        if (!truthy(entry)) continue;
        // Only a list or tuple is indexed; a plain string would lose all but its first character.
        // Empty entries were skipped above, so item 0 exists.
        const bool listed = py::isinstance<py::list>(entry) || py::isinstance<py::tuple>(entry);
        joined = py::str(joined + reply_text(listed ? py::object(entry[py::int_(0)]) : entry));
    }
    return py::len(joined) > 0 ? joined : reply_text(error);
}

void open_activation_dialog(py::object instance, py::object email, const py::args& /*dt*/) {
    guarded("open_verify_code_popup", [&] { open_code_dialog(instance, email, true); });
}

// On the worker: the answer's status and its body as a record.
py::tuple register_account(const py::object& api_client, const py::object& email, const py::object& password,
                           const py::object& nickname, const py::object& language) {
    // The answer is reduced here to a status and a record, so the UI thread does no parsing.
    py::object response = api_client.attr("register")(email, password, py::arg("nickname") = nickname,
                                                      py::arg("app_name") = global("APP_NAME"),
                                                      py::arg("language") = language);
    return py::make_tuple(response.attr("status_code"), reply_record(response));
}

void show_registration(py::object state, py::object email, py::tuple answer) {
    const int status = py::int_(answer[0]).cast<int>();
    py::object reply = answer[1];
    py::object error = reply_field(reply, "error");
    // Success takes both a 200 or 201 status and an empty error field; a 200 that carries an error
    // is shown as a failure.
    if ((status == 200 || status == 201) && !truthy(error)) {
        show(state, reply_text(reply_field(reply, "message")));
        toolkit::schedule_once(
            toolkit::bind_partial(py::cpp_function(&open_activation_dialog, py::name("open_activation_dialog")),
                                  state.attr("instance"), email),
            kRequestDelay);
        // The button belongs to a popup that may not exist, hence the None check. Only a
        // successful registration enables it again.
        py::object ok_button = global("warning_popup_OK");
        if (!ok_button.is_none()) ok_button.attr("disabled") = false;
        return;
    }
    py::object message = reply_field(reply, "message");
    if (truthy(error)) {
        show(state, registration_error_text(error));
    } else {
        // Without an error field the server's message is used, and without that the bare status,
        // for example "Error 500".
        show(state, truthy(message) ? reply_text(message) : py::str("Error " + std::to_string(status)));
    }
    // Reads the label back after show(), so the log has the same text as the player sees.
    toolkit::log_warning("%s", state.attr("msg_label").attr("text"));
}

void start_register(py::object state, py::object email, py::object password, py::object nickname, const py::args& /*dt*/) {
    guarded("start_register", [&] {
        send_from_dialog(
            "The registration", state, state.attr("login_popup"),
            toolkit::bind_partial(py::cpp_function(&register_account, py::name("register_account")), global("api_client"),
                                  email, password, nickname, state.attr("preferred_language")),
            toolkit::bind_partial(py::cpp_function(&show_registration, py::name("show_registration")), state, email));
    });
}

// A missing nickname comes back as None, which is not a string, so it turns into an empty one and
// does not reach proposed_nickname as the text "None".
py::str stored_nickname() {
    py::object nickname = global("params").attr("get")("nickname");
    return py::isinstance<py::str>(nickname) ? py::reinterpret_borrow<py::str>(nickname) : py::str("");
}

void on_register(py::object state, const py::args& /*button*/) {
    guarded("on_register", [&] {
        const auto fields = checked_fields(state);
        if (!fields) return;
        // Worked out at the press of the button, so a nickname stored during the delay does not
        // change the request.
        py::str nickname(core::accountform::proposed_nickname(stored_nickname().cast<std::string>(),
                                                              fields->first.cast<std::string>()));
        show(state, localized(text::kRegistering));
        toolkit::schedule_once(toolkit::bind_partial(state.attr("start_register"), fields->first, fields->second, nickname),
                               kRequestDelay);
    });
}

}  // namespace

// Has a side effect on the state besides returning the button handler: it stores the request step
// that on_login later schedules. Both are bound to the same state, so they read and write one
// dialog.
py::object on_login_handler(const py::object& state) {
    state.attr("start_login") = toolkit::bind_partial(py::cpp_function(&start_login, py::name("start_login")), state);
    return toolkit::bind_partial(py::cpp_function(&on_login, py::name("on_login")), state);
}

py::object on_register_handler(const py::object& state) {
    // Stored under the name that on_register looks up; renaming one without the other breaks the
    // button.
    state.attr("start_register") =
        toolkit::bind_partial(py::cpp_function(&start_register, py::name("start_register")), state);
    return toolkit::bind_partial(py::cpp_function(&on_register, py::name("on_register")), state);
}

}  // namespace quorv::quorvan::accounts
