/*
 * Shows the course of a sign-in on the table screen's message label. exchange_and_show either
 * shows the error a callback brought or runs the exchange and passes its answer to sign_in_with;
 * both write through show_text, which decides on which thread the label changes.
 */
#include "quorvan/signin/message_line.hpp"

#include "quorvan/module_state.hpp"
#include "quorvan/signin/signin_texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/records.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::signin {

namespace {

bool on_ui_thread() {
    return import_name("threading", "current_thread")().is(import_name("threading", "main_thread")());
}

void set_text(const py::object& label, const py::object& text) { label.attr("text") = text; }

}  // namespace

py::object table_label() { return screen_attr("game_app").attr("root").attr("message_label"); }

bool table_screen_ready() {
    py::object app = screen_attr("game_app");
    return !app.is_none() && !py::getattr(app, "root", py::none()).is_none();
}

// The text is converted on the calling thread, so a posted call carries a finished str. Off the
// main thread this returns before the label has changed.
void show_text(const py::object& label, const py::object& text) {
    py::object shown = py::isinstance<py::str>(text) ? text : py::str(text);
    if (on_ui_thread()) {
        set_text(label, shown);
    } else {
        toolkit::post_to_ui(toolkit::bind_partial(py::cpp_function(&set_text, py::name("show_sign_in_text")), label, shown));
    }
}

void sign_in_with(const py::object& label, const py::object& answer) {
    py::dict record = toolkit::as_record(answer);
    if (!py::bool_(toolkit::record_field(record, "access_token", py::none()))) {
        show_text(label, localized(kLoginFailed));
        return;
    }
    show_text(label, localized(kLoginSuccessful));
    // Recorded first, so that on_login_success already finds the method set.
    set_global("LOGGED_IN_METHOD", py::str("oauth"));
    global("on_login_success")(answer);
}

void exchange_and_show(const py::dict& callback_result, const std::function<py::object()>& exchange) {
    // Fetched before the exchange: without a table screen this raises while the code or ticket is
    // still unused.
    py::object label = table_label();
    if (callback_result.contains("error")) {
        show_text(label, callback_result["error"]);
        return;
    }
    py::object answer = exchange();
    if (py::isinstance<py::dict>(answer) && answer.contains("error")) {
        show_text(label, answer["error"]);
        return;
    }
    sign_in_with(label, answer);
}

}  // namespace quorv::quorvan::signin
