/*
 * Reports how a sign-in ended on the message line and, once an access token is there, starts the
 * logged-in path. exchange_and_show stops at an error from the callback or the exchange, and
 * otherwise hands the answer to sign_in_with.
 */
#include "quorvan/signin/sign_in_outcome.hpp"

#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/signin/signin_texts.hpp"
#include "toolkit/records.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::quorvan::signin {

void require_table_screen() { screen_attr("game_app").attr("root").attr("message_label"); }

bool table_screen_ready() { return !table_widget().is_none(); }

void show_text(const py::object& text) { show_message(toolkit::shown_text(text, toolkit::OutsideText::Notice)); }

void show_error(const py::object& error) {
    // This one error is a code, not a readable text, so it is swapped for a localized message.
    if (py::isinstance<py::str>(error) && error.equal(py::str(kFlowAlreadyActiveCode))) {
        show_message(localized(kFlowAlreadyActive));
        return;
    }
    show_text(error);
}

void sign_in_with(const py::object& answer) {
    py::dict record = toolkit::as_record(answer);
    // An empty token fails like a missing one.
    if (!py::bool_(toolkit::record_field(record, "access_token", py::none()))) {
        show_text(localized(kLoginFailed));
        return;
    }
    show_text(localized(kLoginSuccessful));
    set_global("LOGGED_IN_METHOD", py::str("oauth"));
    global("on_login_success")(answer);
}

void exchange_and_show(const py::dict& callback_result, const std::function<py::object()>& exchange) {
    require_table_screen();
    if (callback_result.contains("error")) {
        show_error(callback_result["error"]);
        return;
    }
    py::object answer = exchange();
    // The answer need not be a dict; only a dict is searched for "error".
    if (py::isinstance<py::dict>(answer) && answer.contains("error")) {
        show_error(answer["error"]);
        return;
    }
    sign_in_with(answer);
}

}  // namespace quorv::quorvan::signin
