// open_login_popup: the log-out confirmation while signed in, otherwise the sign-in dialog
// with its form, the other ways into an account and the site's pages.
#include <algorithm>
#include <initializer_list>

#include "quorvan/account_calls.hpp"
#include "quorvan/accounts/account_texts.hpp"
#include "quorvan/accounts/accounts.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/server_request.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::accounts {

namespace {

namespace frame = quorv::quorvan::popups;

// The highest place for the sign-in dialog's centre, as a share of the window's height;
// open_sign_in_form lowers it for a tall dialog.
constexpr double kDialogCentreY = 0.65;

py::tuple share(double width, double height) { return py::make_tuple(width, height); }

py::object font_size() { return screen_attr("font_size"); }

// A horizontal, centred row of the popups, with the frame's spacing.
py::object row(double width_share, double height_share, double padding) {
    py::object bar = global("BoxLayout")(py::arg("orientation") = "horizontal",
                                         py::arg("size_hint") = share(width_share, height_share),
                                         py::arg("spacing") = frame::frame_spacing(), py::arg("padding") = padding);
    bar.attr("pos_hint") = frame::centred();
    return bar;
}

// Children are added in list order, which is the order in which a row shows them from left to
// right.
void add_all(const py::object& parent, std::initializer_list<py::object> children) {
    for (const py::object& child : children) parent.attr("add_widget")(child);
}

// The confirmation closes at once; the sign-out's server calls run on the account's worker.
void on_logout(py::object state, py::object instance, const py::args& /*extra*/) {
    // The popup is read from the state at the press; open_logout_confirmation puts it there before
    // opening, so it exists by the time this handler can run.
    state.attr("logout_popup").attr("dismiss")();
    guarded("on_logout", [&] { sign_out_in_background(instance, false); });
}

// Built from the inside out: the popup takes the finished content, and the No button is bound last
// because its handler needs the popup. The Yes handler gets the state instead, and finds the popup
// through it.
void open_logout_confirmation(const py::object& state) {
    py::object content = frame::frame_content();
    content.attr("add_widget")(frame::frame_label(localized(text::kLogoutMessage), 0.5));
    py::object button_bar = row(0.6, 0.5, frame::frame_spacing());
    py::object button_yes = frame::frame_button(localized(text::kYes), 0.4);
    frame::bind_debounced(button_yes, "on_release",
                          toolkit::bind_partial(py::cpp_function(&on_logout, py::name("on_logout")), state), 0.5);
    py::object button_no = frame::frame_button(localized(text::kNo), 0.4);
    add_all(button_bar, {button_yes, button_no});
    content.attr("add_widget")(button_bar);
    py::object logout_popup =
        frame::frame_popup(localized(text::kLogoutTitle), content, frame::size_by_device(0.5, 0.5, 0.5, 0.4));
    frame::close_on_release(button_no, logout_popup);
    state.attr("logout_popup") = logout_popup;
    logout_popup.attr("open")();
}

// A provider button with its logo beside the text; without the logo file it shows the text alone.
py::object provider_button(const Bilingual& label, const char* logo_file) {
    py::object button = frame::frame_button(localized(label), 0.45);
    try {
        // must_find raises when the file is absent, before image_source is assigned, so the button
        // keeps its text and no half-set picture.
        button.attr("image_source") = global("must_find")(global("img_path").attr("__truediv__")(logo_file));
    } catch (py::error_already_set& error) {
        // Only a missing file is tolerated. Another error, such as a failed lookup of img_path,
        // leaves this function and stops the dialog from being built.
        if (!error.matches(PyExc_FileNotFoundError)) throw;
        toolkit::log_warning("Sign-in logo %s is missing: its button shows no picture.", py::str(logo_file));
    }
    return button;
}

// The interval is the debounce time, chosen per button: 2 for sign-in and the forgotten password,
// 5 for the mailed code, registration and the two providers.
void bind(const py::object& button, const py::object& handler, double interval) {
    frame::bind_debounced(button, "on_release", handler, interval);
}

// The page buttons use the module's own bind_debounced_once, with a fixed interval of 3 and the
// language given by the caller.
void bind_page(const py::object& button, const py::object& handler, const py::object& language) {
    global("bind_debounced_once")(button, "on_release", handler, 3, language);
}

// Builds the form row by row, from top to bottom, and leaves its fields in `state`. Handlers are
// bound before the later fields exist: on_forgot, for one, writes to msg_label, which is created
// after the sign-in button. This works because they share the state object and look the fields up
// at the press, and the dialog opens only at the end. A renamed field must therefore be renamed in
// the handlers too.
void open_sign_in_form(const py::object& state) {
    py::object content = frame::frame_content();
    py::object email_bar = row(0.9, 0.2, toolkit::dp(0));
    // The field is kept in the state further down because the handlers read the typed address from
    // it when pressed, not when they are bound.
    py::object email_input = global("RoundedInput")(py::arg("hint_text") = localized(text::kEmailHint),
                                                    py::arg("font_size") = font_size(),
                                                    py::arg("size_hint") = share(0.45, 1), py::arg("flat_bg") = true);
    email_input.attr("set_bg_color")(global("input_bg_color"));
    email_input.attr("set_text_color")(global("input_text_color"));
    email_bar.attr("add_widget")(email_input);
    state.attr("email_input") = email_input;
    py::object pass_input = global("PasswordField")(py::arg("size_hint") = share(0.4, 1), py::arg("font_size") = font_size());
    pass_input.attr("set_bg_color")(global("input_bg_color"));
    pass_input.attr("set_text_color")(global("input_text_color"));
    pass_input.attr("set_btn_color")(global("button_color"));
    email_bar.attr("add_widget")(pass_input);
    state.attr("pass_input") = pass_input;
    py::object button_login = frame::frame_button(localized(text::kSignIn), 0.15);
    bind(button_login, on_login_handler(state), 2);
    email_bar.attr("add_widget")(button_login);
    content.attr("add_widget")(email_bar);

    py::object msg_label = global("Label")(py::arg("text") = localized(text::kLoginOpening), py::arg("font_size") = font_size(),
                                           py::arg("size_hint") = share(0.9, 0.2), py::arg("color") = global("window_text_color"));
    msg_label.attr("pos_hint") = frame::centred();
    // The form's message line: on_forgot writes its notices here, replacing the opening text.
    state.attr("msg_label") = msg_label;
    content.attr("add_widget")(msg_label);

    py::object signin_bar = row(0.9, 0.2, toolkit::dp(0));
    py::object button_code_login = frame::frame_button(localized(text::kCodeLogin), 0.35);
    bind(button_code_login, on_code_login_handler(state), 5);
    py::object button_reg = frame::frame_button(localized(text::kRegister), 0.3);
    bind(button_reg, on_register_handler(state), 5);
    py::object button_forgot = frame::frame_button(localized(text::kForgotPassword), 0.35);
    bind(button_forgot, on_forgot_handler(state), 2);
    add_all(signin_bar, {button_code_login, button_reg, button_forgot});
    content.attr("add_widget")(signin_bar);

    py::object other_bar = row(0.9, 0.2, toolkit::dp(0));
    py::object button_google = provider_button(text::kGoogleButton, "logo_google.png");
    bind(button_google, on_google_login_handler(state), 5);
    py::object button_apple = provider_button(text::kAppleButton, "logo_apple.png");
    bind(button_apple, on_apple_login_handler(state), 5);
    add_all(other_bar, {button_google, button_apple});
    content.attr("add_widget")(other_bar);

    // A fixed height counts only while size_hint_y is None. The line grows with the screen's
    // scale: at a scale of 1.5 it is dp(3) high.
    content.attr("add_widget")(global("CustomDivider")(
        py::arg("size_hint_y") = py::none(), py::arg("height") = toolkit::dp(2 * screen_attr("scale").cast<double>())));

    py::object button_bar = row(0.9, 0.2, toolkit::dp(0));
    // Read once, so the three page buttons are bound with the same language.
    py::object language = global("language");
    py::object button_how = frame::frame_button(localized(text::kHowToPlay), 0.3);
    bind_page(button_how, open_how_handler(state), language);
    py::object button_terms = frame::frame_button(localized(text::kGameTerms), 0.3);
    bind_page(button_terms, open_terms_handler(state), language);
    py::object button_delete = frame::frame_button(localized(text::kDeleteAccount), 0.3);
    bind_page(button_delete, open_delete_handler(state), language);
    py::object button_close = frame::frame_button(localized(text::kClose), 0.2);
    add_all(button_bar, {button_how, button_terms, button_delete, button_close});
    content.attr("add_widget")(button_bar);

    const py::tuple size_popup = frame::size_by_device(0.7, 0.85, 0.7, 0.6);
    py::object login_popup = frame::frame_popup(localized(text::kLoginTitle), content, size_popup);
    // Centred at 0.65 of the height, lowered where the taller phone size would push the title out.
    const double height_share = size_popup[1].cast<double>();
    // The centre may be no higher than 1 minus half the height, or the top edge would pass 1.0. A
    // height of 0.85 allows 0.575, which is below 0.65 and is used, putting the top edge exactly
    // at 1.0. A height of 0.6 would allow 0.7, so 0.65 stands and the top edge is at 0.95.
    login_popup.attr("pos_hint") = frame::centred(std::min(kDialogCentreY, 1.0 - height_share / 2));
    frame::close_on_release(button_close, login_popup);
    // Set up before the dialog opens, so that there is no moment when it could close without
    // ending its requests.
    frame::end_requests_on_close(login_popup);
    // The handlers take the popup from the state, both to send requests for it and to dismiss it,
    // so it must be stored before a button can be pressed.
    state.attr("login_popup") = login_popup;
    login_popup.attr("open")();
}

void open_login_popup(const py::object& instance) {
    // Each opening gets a state of its own. As send_from_dialog allows one request at a time per
    // state, a request left from an earlier dialog does not block this one.
    py::object state = toolkit::make_state();
    state.attr("instance") = instance;
    // Fixed at opening: a password reset sends this value even if the game's language changes
    // while the dialog is open.
    state.attr("preferred_language") = py::str(is_chinese() ? "zh-hans" : "en");
    // The flag is read when the dialog is asked for, and by its Python truth value. The dialog
    // that opens is not exchanged if the flag changes later.
    if (py::bool_(global("IS_LOGGED_IN"))) {
        open_logout_confirmation(state);
    } else {
        open_sign_in_form(state);
    }
}

}  // namespace

void define_login_popup(py::module_& m) {
    // The function itself is local to this source file, so Python reaches it by this name; callers
    // may also pass `instance` by keyword.
    m.def("open_login_popup", &open_login_popup, py::arg("instance"),
          "Opens the sign-in dialog, or the log-out confirmation while a player is signed in.");
}

}  // namespace quorv::quorvan::accounts
