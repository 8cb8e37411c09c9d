/*
 * Gives the account dialogs their common steps: reading and checking form fields, turning reply
 * values into text, and passing work between workers and the UI thread. A dialog's request reaches
 * popups::request_once with the dialog's state, the call to make and the handler for its answer. A
 * sign-in request wraps its call first, so that the token store ends the request as it began it.
 * The tokens then reach the store only through the completion that complete_sign_in_then_close
 * starts.
 */
#include "quorvan/accounts/form_support.hpp"

#include "core/accountform/form_checks.hpp"

#include "quorvan/account_calls.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/server_request.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/shown_text.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::accounts {

namespace {

// Both paths of on_ui end here, so a step is guarded the same way whether it runs at once or is
// posted.
void run_step(const std::string& what, const py::object& step, const py::tuple& args) {
    guarded(what.c_str(), [&] { step(*args); });
}

// The popup is bound ahead of time and the outcome arrives as the second argument; it is ignored,
// so its value cannot keep the popup open.
void close_popup(const py::object& popup, const py::object& /*outcome*/) { popup.attr("dismiss")(); }

void put_tokens_back(const py::object& tokens, const py::object& access, const py::object& refresh) {
    // Nothing is written when both tokens still compare equal, as after a refused sign-in that
    // stored none.
    if (py::object(tokens.attr("access_token")).equal(access) && py::object(tokens.attr("refresh_token")).equal(refresh)) {
        return;
    }
    // One non-empty token is enough to save the pair. If both were empty or None before the call,
    // as for a guest, the store is cleared instead of being given empty tokens.
    if (truthy(access) || truthy(refresh)) {
        tokens.attr("save_tokens")(access, refresh);
    } else {
        tokens.attr("clear_tokens")();
    }
}

// On the account's worker.
py::object with_tokens_as_they_were(const py::object& call) {
    py::object tokens = global("api_client").attr("token_manager");
    const py::object access = tokens.attr("access_token");
    const py::object refresh = tokens.attr("refresh_token");
    py::object answer;
    try {
        answer = call();
    } catch (...) {
        // A call may store tokens and then raise, so the store is put back on this path too before
        // the error goes on to the caller.
        put_tokens_back(tokens, access, refresh);
        throw;
    }
    put_tokens_back(tokens, access, refresh);
    return answer;
}

}  // namespace

bool truthy(const py::handle& value) {
    const int truth = PyObject_IsTrue(value.ptr());
    // A negative result means that Python has an error set; throwing hands it on instead of
    // leaving it pending for a later, unrelated call.
    if (truth < 0) throw py::error_already_set();
    return truth == 1;
}

bool plausible_email(const py::str& email) {
    return core::accountform::looks_like_email(email.cast<std::string>());
}

bool long_enough_password(const py::str& password) {
    return core::accountform::long_enough_password(password.cast<std::string>());
}

void open_code_dialog(const py::object& instance, const py::object& email, bool activation) {
    global("open_verify_code_popup")(instance, py::arg("user_email") = email, py::arg("is_verify") = activation);
}

py::str stripped_text(const py::handle& widget) { return py::str(widget.attr("text")).attr("strip")(); }

py::str reply_text(const py::handle& value) {
    // Tested first, because str() would turn None into the word "None".
    if (value.is_none()) return py::str("");
    py::object text = py::reinterpret_borrow<py::object>(value);
    if (py::isinstance<py::dict>(value) || py::isinstance<py::list>(value)) {
        text = import_name("json", "dumps")(value, py::arg("ensure_ascii") = false);
    }
    return toolkit::shown_text(text, toolkit::OutsideText::Notice);
}

py::object reply_field(const py::handle& record, const char* key) {
    if (!py::isinstance<py::dict>(record)) return py::str("");
    // The default covers only a missing key: a key present with None gives None, which reply_text
    // turns into the empty text.
    return record.attr("get")(key, py::str(""));
}

py::str in_language(const Bilingual& text, const py::handle& language) {
    return py::str(py::reinterpret_borrow<py::object>(language).equal(py::str("CHN")) ? text.chn : text.eng);
}

void on_ui(const char* what, const py::cpp_function& step, const py::tuple& args) {
    if (toolkit::on_ui_thread()) {
        run_step(what, step, args);
        return;
    }
    py::cpp_function runner(&run_step, py::name("accounts_ui_step"));
    // The name is copied into a Python string, so the posted call does not depend on the caller's
    // pointer.
    toolkit::post_to_ui(toolkit::bind_partial(runner, py::str(what), step, args));
}

void send_from_dialog(const char* name, const py::object& state, const py::object& popup, const py::object& call,
                      const py::object& on_answer) {
    popups::request_once(state, {name, call, on_answer, py::none(), popup});
}

void sign_in_from_dialog(const char* name, const py::object& state, const py::object& popup, const py::object& call,
                         const py::object& on_answer) {
    // The wrapper runs where the call runs, so the tokens are read, the request made and the store
    // put back in one go, before on_answer gets the reply.
    py::cpp_function kept(&with_tokens_as_they_were, py::name("with_tokens_as_they_were"));
    popups::request_once(state, {name, toolkit::bind_partial(kept, call), on_answer, py::none(), account_lane(),
                                 {popup, false}});
}

void complete_sign_in_then_close(const py::object& reply, const py::object& popup) {
    complete_sign_in_in_background(reply, toolkit::bind_partial(py::cpp_function(&close_popup, py::name("close_popup")), popup));
}

}  // namespace quorv::quorvan::accounts
