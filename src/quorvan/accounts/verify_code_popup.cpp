// open_verify_code_popup: the dialog that takes the six-digit code mailed to an address, in
// its activation mode (after a registration) or its sign-in mode (after a mailed code). Its
// requests go to the server from a worker.
#include "quorvan/accounts/account_texts.hpp"
#include "quorvan/accounts/accounts.hpp"
#include "quorvan/accounts/form_support.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/server_request.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::accounts {

namespace {

namespace frame = quorv::quorvan::popups;

// Builds the code dialog and wires its buttons to two server calls, one that checks the typed code
// and one that asks for a new one. A state object made on opening carries the address, the message
// label, the input and the popup, and each handler is bound to it. A press reads what the request
// needs, then hands over the call together with a function that shows its reply in the label. A
// reply to the check that has no error and carries an access token also completes the sign-in and
// closes the dialog. Unfinished, the dialog is given 120 seconds, counted from its opening.
constexpr double kCloseAfterSeconds = 120.0;
// Seconds, given to both request buttons; Cancel is bound without it.
constexpr double kButtonInterval = 0.5;

void show(const py::object& state, const py::object& text) { state.attr("msg_label").attr("text") = text; }

// A reply with a non-empty "error" shows it; otherwise its "message". True when shown the message.
bool show_reply(const py::object& state, const py::object& response) {
    // The error is tested first, so a reply that has both an error and a message shows only the
    // error and counts as failed.
    py::object errors = reply_field(response, "error");
    if (truthy(errors)) {
        show(state, reply_text(errors));
        return false;
    }
    show(state, reply_text(reply_field(response, "message")));
    return true;
}

// On the worker.
py::object verify(const py::object& api_client, const py::object& email, const py::object& code,
                  const py::object& language, const py::object& install_id) {
    // The arguments go by keyword, so these names must match the Python method's parameters; a
    // mismatch shows up only when the call runs, not at compile time.
    return api_client.attr("verify_email_code")(py::arg("email") = email, py::arg("code") = code,
                                                py::arg("language") = language, py::arg("install_id") = install_id);
}

py::object resend(const py::object& api_client, const py::object& email) {
    return api_client.attr("resend_email_code")(py::arg("email") = email);
}

// Both conditions are needed to finish: a reply with only a message, say "Activated", is shown and
// the dialog stays open, while one that also has an access_token signs in. With an error the token
// is not even looked at.
void show_verification(py::object state, py::object response) {
    if (show_reply(state, response) && truthy(reply_field(response, "access_token"))) {
        complete_sign_in_then_close(response, state.attr("verify_code_popup"));
    }
}

// Drops show_reply's result, since a new code being sent does not end the dialog: the player still
// has to type it.
void show_resend(py::object state, py::object response) { show_reply(state, response); }

// An incomplete code is answered on the spot in the label and no request is made. Otherwise the
// address, code, language and install id are read here, at the press, and bound into the call, so
// typing afterwards does not change what is sent.
void on_verify(py::object state, const py::args& /*button*/) {
    guarded("on_verify", [&] {
        py::object code_input = state.attr("verification_input");
        if (!truthy(code_input.attr("is_complete")())) {
            show(state, localized(text::kCodeIncomplete));
            return;
        }
        sign_in_from_dialog("The code's check", state, state.attr("verify_code_popup"),
                            toolkit::bind_partial(py::cpp_function(&verify, py::name("verify_email_code")),
                                                  global("api_client"), state.attr("user_email"),
                                                  code_input.attr("get_code")(), global("preferred_language"),
                                                  global("INSTALL_ID")),
                            toolkit::bind_partial(py::cpp_function(&show_verification, py::name("show_verification")), state));
    });
}

void on_resend(py::object state, const py::args& /*button*/) {
    guarded("on_resend", [&] {
        send_from_dialog("The new code", state, state.attr("verify_code_popup"),
                         toolkit::bind_partial(py::cpp_function(&resend, py::name("resend_email_code")),
                                               global("api_client"), state.attr("user_email")),
                         toolkit::bind_partial(py::cpp_function(&show_resend, py::name("show_resend")), state));
    });
}

void open_verify_code_popup(const py::object& /*instance*/, const py::object& user_email, const py::object& is_verify) {
    // The mode chooses only the prompt, the button's text and the title; the requests and the
    // handling of their replies are the same in both.
    const bool activation = truthy(is_verify);
    py::object content = frame::frame_content();
    py::object msg_label = frame::frame_label(localized(activation ? text::kVerifyPromptActivate : text::kVerifyPromptSignIn), 0.2);
    content.attr("add_widget")(msg_label);
    // Cast to a C++ number so that it can be scaled below: a screen font size of 20 gives digits
    // of size 30.
    const double font_size = screen_attr("font_size").cast<double>();
    py::object verification_input = global("VerificationCodeInput")(
        py::arg("size_hint") = py::make_tuple(0.6, 0.45), py::arg("pos_hint") = frame::centred(),
        py::arg("font_size") = 1.5 * font_size, py::arg("box_spacing") = frame::frame_spacing(),
        py::arg("bg_color") = global("input_bg_color"), py::arg("text_color") = global("input_text_color"));
    content.attr("add_widget")(verification_input);

    py::object button_bar = frame::frame_button_bar(0.8, 0.35);
    py::object button_verify =
        frame::frame_button(localized(activation ? text::kVerifyButtonActivate : text::kVerifyButtonSignIn), 0.2);
    py::object button_resend = frame::frame_button(localized(text::kResendCode), 0.4);
    py::object button_cancel = frame::frame_button(localized(text::kCancel), 0.2);
    for (const py::object& button : {button_verify, button_resend, button_cancel}) button_bar.attr("add_widget")(button);
    content.attr("add_widget")(button_bar);

    py::object title = localized(activation ? text::kVerifyTitleActivate : text::kVerifyTitleSignIn);
    py::object verify_code_popup = frame::frame_popup(title, content, frame::size_by_device(0.5, 0.5, 0.5, 0.4));
    // The handlers look these attributes up by name, so a renamed one fails only at a press. All
    // are set before the buttons are bound and the dialog opens.
    py::object state = toolkit::make_state();
    state.attr("user_email") = user_email;
    state.attr("msg_label") = msg_label;
    state.attr("verification_input") = verification_input;
    state.attr("verify_code_popup") = verify_code_popup;
    frame::bind_debounced(button_verify, "on_release",
                          toolkit::bind_partial(py::cpp_function(&on_verify, py::name("on_verify")), state), kButtonInterval);
    frame::bind_debounced(button_resend, "on_release",
                          toolkit::bind_partial(py::cpp_function(&on_resend, py::name("on_resend")), state), kButtonInterval);
    frame::close_on_release(button_cancel, verify_code_popup);
    // Set up before open, so that it already holds for the first close, whether by Cancel, by a
    // finished sign-in or by the time limit.
    frame::end_requests_on_close(verify_code_popup);
    verify_code_popup.attr("pos_hint") = frame::centred(0.6);
    verify_code_popup.attr("open")();
    frame::close_after(verify_code_popup, kCloseAfterSeconds);
}

}  // namespace

void define_verify_code_popup(py::module_& m) {
    // With the defaults the dialog opens in its sign-in mode. The instance argument is accepted
    // and ignored, which lets a widget event that passes its sender call this directly.
    m.def("open_verify_code_popup", &open_verify_code_popup, py::arg("instance") = py::none(),
          py::arg("user_email") = py::none(), py::arg("is_verify") = false,
          "Opens the dialog that sends the code mailed to user_email: it activates the account when is_verify is true, "
          "else it signs the account in.");
}

}  // namespace quorv::quorvan::accounts
