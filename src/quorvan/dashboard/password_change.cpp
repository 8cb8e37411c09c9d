// The dashboard's password button: for an account with a password, a form that changes it on
// the server (from a worker) and signs the player out; for one without, the mailed link to set
// a password.
#include <optional>

#include "quorvan/account_calls.hpp"
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/dashboard/dashboard_support.hpp"
#include "quorvan/dashboard/dashboard_texts.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/server_request.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"
#include "toolkit/records.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::quorvan::dashboard {

namespace {

namespace frame = quorv::quorvan::popups;

// The type test comes first, as the length of None or a number would raise.
bool is_text_with_content(const py::handle& value) { return PyUnicode_Check(value.ptr()) && py::len(value) > 0; }

// The refusal's text: a plain "error", or the first of its "non_field_errors", cut to what a
// notice holds; none when the reply says nothing readable.
std::optional<py::str> refusal_text(const py::dict& body) {
    // {"error": "Too short"} gives "Too short", and {"error": {"non_field_errors": ["Wrong
    // password"]}} gives "Wrong password". A dict without that list gives no text, and the caller
    // falls back to its own.
    py::object error = toolkit::record_field(body, "error", py::none());
    if (py::isinstance<py::dict>(error)) {
        py::object reasons = toolkit::record_field(error.cast<py::dict>(), "non_field_errors", py::none());
        // The emptiness test has to precede the read of the first element, which would raise on an
        // empty list.
        if (!py::isinstance<py::list>(reasons) || py::len(reasons) == 0) return std::nullopt;
        return toolkit::shown_text(reasons[py::int_(0)], toolkit::OutsideText::Notice);
    }
    // A missing error, None and an empty text all end here.
    if (!py::bool_(error)) return std::nullopt;
    return toolkit::shown_text(error, toolkit::OutsideText::Notice);
}

// The first check the entries fail, in the form's order.
const Bilingual* failed_check(const py::object& form) {
    // The sign-in state is read at each press, because the session may have ended while the form
    // was open.
    if (!py::bool_(global("IS_LOGGED_IN"))) return &text::kSignedOut;
    for (const char* entry : {"current_pass_input", "new_pass_input", "confirm_pass_input"}) {
        if (py::len(form.attr(entry).attr("text").attr("strip")()) == 0) return &text::kAllRequired;
    }
    // Compares the texts as typed, without stripping: a space at the end of just one of them is a
    // mismatch.
    if (!form.attr("new_pass_input").attr("text").equal(form.attr("confirm_pass_input").attr("text"))) {
        return &text::kMismatch;
    }
    // Null means every check passed. The other results point to constants, so the caller owns
    // nothing.
    return nullptr;
}

// On the worker.
py::object change(const py::object& api_client, const py::object& current, const py::object& chosen,
                  const py::object& confirmed) {
    return api_client.attr("change_password")(py::arg("current_password") = current, py::arg("new_password") = chosen,
                                              py::arg("confirm_password") = confirmed);
}

// A changed password signs the player out even when the form was closed meanwhile; a refusal
// goes to the form's line only while the form is open.
void show_change_answer(const py::object& form, const py::object& instance, const py::object& reply) {
    // The reply is sorted into three cases: a dict with a non-empty "message" is a success, any
    // other dict is searched for a refusal text, and a body that is no dict gets the general
    // failure line.
    const py::object language = form.attr("language");
    py::object popup = form.attr("change_pass_popup");
    const std::optional<py::object> body = toolkit::json_body(reply);
    // Later reads of the body depend on this flag, as dereferencing an empty optional is
    // undefined.
    const bool readable = body && py::isinstance<py::dict>(*body);
    if (readable && is_text_with_content(toolkit::record_field(body->cast<py::dict>(), "message", py::none()))) {
        popup.attr("dismiss")();
        // The success line is handed over as a callback rather than shown here, so it is left to
        // the sign-out to run it.
        sign_out_in_background(instance, false, line_setter(in_language(text::kPasswordChanged, language)));
        return;
    }
    // An open Kivy popup is a child of the window; without a parent it is off the screen and its
    // error line would reach nobody.
    if (popup.attr("parent").is_none()) return;
    const std::optional<py::str> refusal = readable ? refusal_text(body->cast<py::dict>()) : std::nullopt;
    form.attr("error_label").attr("text") = refusal ? *refusal : in_language(text::kChangeFailed, language);
}

// Checks the entries locally and asks the server only when all checks pass. A failed check is
// written on the form's own line, which leaves the form open for a correction, while an error
// raised here or on the worker goes to the message line.
void on_pass_change(const py::object& form, const py::object& instance) {
    const py::object language = form.attr("language");
    guarded_action("on_pass_change", language, [&] {
        py::object error_label = form.attr("error_label");
        if (const Bilingual* failure = failed_check(form)) {
            error_label.attr("text") = in_language(*failure, language);
            return;
        }
        // Reads an entry at the moment of the call, so the worker receives plain strings. The form
        // is captured by reference, which holds because the lambda is not kept beyond this
        // handler.
        auto entry = [&form](const char* name) { return form.attr(name).attr("text").attr("strip")(); };
        py::cpp_function ask(&change, py::name("change_password"));
        py::cpp_function show(&show_change_answer, py::name("show_password_change_answer"));
        // The form state is the same at each press and so ties the requests to this form. The
        // pressed button travels along to show_change_answer because the sign-out takes it.
        popups::request_once(form, {"The password change",
                                    toolkit::bind_partial(ask, global("api_client"), entry("current_pass_input"),
                                                          entry("new_pass_input"), entry("confirm_pass_input")),
                                    toolkit::bind_partial(show, form, instance),
                                    failure_reporter("on_pass_change", language)});
    });
}

// Width 0.25 here and 0.75 in password_entry add up to one full row of the two-column grid.
py::object row_label(const Bilingual& text, const py::object& language) {
    py::object label = global("RoundedLabel")(py::arg("text") = in_language(text, language),
                                              py::arg("font_size") = font_size(), py::arg("halign") = "left",
                                              py::arg("size_hint") = share(0.25, 0.2),
                                              py::arg("color") = global("bn_text_color"));
    label.attr("set_bg_color")(global("button_color"));
    // Kivy aligns text within text_size, so halign "left" shows no effect until text_size follows
    // the widget's size.
    wrap_to_size(label);
    return label;
}

py::object password_entry() {
    py::object entry = global("PasswordField")(py::arg("size_hint") = share(0.75, 0.33), py::arg("font_size") = font_size());
    entry.attr("set_bg_color")(global("input_bg_color"));
    entry.attr("set_text_color")(global("input_text_color"));
    return entry;
}

// Builds the form from the top down: the grid of entries, the error line, then the buttons. The
// state is filled along the way and must be complete before make_state hands it to the Confirm
// handler.
void open_change_form(const py::object& state, const py::object& language) {
    state.attr("dashboard_popup").attr("dismiss")();
    py::object content = frame::frame_content();
    py::object grid = global("GridLayout")(py::arg("cols") = 2, py::arg("size_hint") = share(1, 0.7),
                                           py::arg("spacing") = spacing(), py::arg("padding") = 0);
    py::kwargs fields;
    fields["language"] = language;
    // These names are the state's fields that failed_check and on_pass_change read, so they have
    // to stay the same in all three places.
    for (auto [label, entry] : {std::pair{&text::kCurrentPassword, "current_pass_input"},
                                std::pair{&text::kNewPassword, "new_pass_input"},
                                std::pair{&text::kConfirmPassword, "confirm_pass_input"}}) {
        // The grid fills row by row from the left, so each label has to be added just before its
        // entry.
        grid.attr("add_widget")(row_label(*label, language));
        py::object input = password_entry();
        grid.attr("add_widget")(input);
        fields[entry] = input;
    }
    content.attr("add_widget")(grid);

    // Server texts are shown as they came: no markup.
    py::object error_label = global("Label")(py::arg("text") = "", py::arg("font_size") = font_size(),
                                             py::arg("size_hint") = share(1, 0.1),
                                             py::arg("color") = py::make_tuple(1, 0, 0, 1), py::arg("markup") = false);
    content.attr("add_widget")(error_label);
    // Kept in the state so that a failed check and a server refusal can both write to this one
    // label.
    fields["error_label"] = error_label;

    py::object popup = form_popup(text::kChangePassword, language, content, 0.5, 0.8, 0.55, 0.65);
    // show_change_answer uses this field both to close the form and to tell whether it is still
    // open.
    fields["change_pass_popup"] = popup;
    py::cpp_function handler(&on_pass_change, py::name("on_pass_change"));
    add_form_buttons(content, popup, toolkit::bind_partial(handler, toolkit::make_state(fields)), text::kClose,
                     language, 0.25, 0);
    // Opened last, when the content and its handlers are in place.
    popup.attr("open")();
}

void change_password(const py::object& state, const py::object& instance, const py::object& language,
                     const py::object& login_method) {
    guarded_action("change_password", language, [&] {
        toolkit::log_info("Changing password for : %s", state.attr("user_email"));
        // Only "oauth" takes the mailed link. Any other value, the default "pass" included, opens
        // the form, which also closes the dashboard.
        if (login_method.equal(py::str("oauth"))) {
            request_password_link(state, instance, language);
        } else {
            open_change_form(state, language);
        }
    });
}

}  // namespace

py::object change_password_action(const py::object& state) {
    // The state is bound below and the pressed widget arrives as the instance. A caller that names
    // no login method gets "pass", and so the form.
    py::cpp_function action(&change_password, py::name("change_password"), py::arg("state"), py::arg("instance"),
                            py::arg("language") = "ENG", py::arg("login_method") = "pass");
    return toolkit::bind_partial(action, state);
}

}  // namespace quorv::quorvan::dashboard
