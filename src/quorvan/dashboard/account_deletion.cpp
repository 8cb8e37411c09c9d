// The dashboard's account deletion: a confirmation with the reason for leaving; Confirm sends
// the deletion on a worker, and the player is signed out only once the server has deleted the
// account, so a failed deletion keeps the account, its progress and the sign-in.
#include <array>

#include "quorvan/account_calls.hpp"
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/dashboard/dashboard_support.hpp"
#include "quorvan/dashboard/dashboard_texts.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::dashboard {

namespace {

namespace frame = quorv::quorvan::popups;

// Stands in when the selector's text has no entry in the reasons map, and is also the default of
// on_delete's unused last argument. It has to stay one of the codes in kReasons.
constexpr const char* kNoReason = "no_reason";
// Compared as a whole string with the client's status, so a change of case or of the full stop
// would make a successful deletion read as a failed one.
constexpr const char* kDeletedStatus = "Account deleted.";

// The code travels with the request, while the shown text is what the selector displays and what
// the choice is looked up by.
struct Reason {
    const char* code;
    Bilingual shown;
};

// In the order the selector offers them; the first is selected when the popup opens.
constexpr std::array<Reason, 8> kReasons{{
    {"no_reason", {"No reason", "未填写"}},
    {"not_interested", {"Not interested", "不感兴趣"}},
    {"boring_ui", {"Boring UI", "界面乏味"}},
    {"lack_features", {"Lack of features", "功能不足"}},
    {"poor_performance", {"Poor performance", "性能较差"}},
    {"too_expensive", {"Too expensive", "太贵了"}},
    {"privacy_concern", {"Privacy concerns", "隐私担忧"}},
    {"other_reasons", {"Other reasons", "其他原因"}},
}};

// Shown text -> code, in the table's order, for the opening's language.
py::dict delete_reasons(const py::object& language) {
    // A Python dict keeps insertion order, which is how the table's order reaches the selector.
    // The shown texts must differ within one language: two equal ones would merge into one entry
    // holding the later code.
    py::dict reasons;
    for (const Reason& reason : kReasons) reasons[in_language(reason.shown, language)] = reason.code;
    return reasons;
}

// On the UI thread, with the client's status after the request.
void on_deletion_answer(const py::object& deletion, const py::object& instance, const py::object& status) {
    const py::object language = deletion.attr("language");
    guarded_action("The account deletion's answer", language, [&] {
        // Success is the one exact status; whatever else comes back shows the failure line and
        // leaves the sign-in as it is.
        if (!status.equal(py::str(kDeletedStatus))) {
            show_message(in_language(text::kDeleteFailed, language));
            return;
        }
        const py::str deleted = in_language(text::kDeleted, language);
        // Read when the answer arrives, not when Confirm was pressed, since the sign-in may have
        // ended in between. With a sign-in still there, the deleted line is handed to the sign-out
        // as its line setter; otherwise it is shown directly.
        if (py::bool_(global("IS_LOGGED_IN"))) {
            sign_out_in_background(instance, true, line_setter(deleted));
        } else {
            show_message(deleted);
        }
    });
}

// The worker: the request, made while the account is still signed in; the client's status.
py::object run_deletion(const py::object& api_client, const py::tuple& request) {
    try {
        return api_client.attr("cancel_account")(*request);
    } catch (py::error_already_set& error) {
        // Errors outside Python's Exception, such as SystemExit and KeyboardInterrupt, go on to
        // the caller. The others are logged and turned into a returned status.
        if (!error.matches(PyExc_Exception)) throw;
        toolkit::log_error("Error cancel: %s", error.value());
        return py::str("");
    }
}

// Runs on Confirm and takes the reason from the selector's current text, not from its last
// argument. With English texts, "Too expensive" is looked up in delete_reasons and gives
// "too_expensive".
void on_delete(const py::object& deletion, const py::object& instance, const py::object& /*reason*/) {
    const py::object language = deletion.attr("language");
    guarded_action("on_delete", language, [&] {
        py::object reason_code = deletion.attr("delete_reasons").attr("get")(deletion.attr("delete_spinner").attr("text"),
                                                                             kNoReason);
        // The order matters: run_deletion unpacks this tuple into cancel_account's positional
        // arguments. The globals are read here, before the work is handed over, so the worker gets
        // the values of the press.
        py::tuple request = py::make_tuple(reason_code, global("PLAT_FORM"), global("APP_VERSION"),
                                           global("preferred_language"));
        py::cpp_function worker(&run_deletion, py::name("run_deletion"));
        py::cpp_function answer(&on_deletion_answer, py::name("on_deletion_answer"));
        // The partial binds deletion and instance first, which leaves the status as the last
        // argument of on_deletion_answer. If handing over the work throws, the lines below are
        // skipped and both popups stay open.
        on_account_lane("The account deletion", toolkit::bind_partial(worker, global("api_client"), request),
                        {toolkit::bind_partial(answer, deletion, instance)});
        deletion.attr("delete_popup").attr("dismiss")();
        show_message(in_language(text::kDeleting, language));
        // The dashboard's own popup is reached through the opening's state, which the form's state
        // refers to as "dashboard".
        deletion.attr("dashboard").attr("dashboard_popup").attr("dismiss")();
    });
}

// Needs at least one text, because the first becomes the initial selection.
py::object reason_selector(const py::object& reason_texts) {
    const double item_height = spacing(3);
    py::object spinner = global("StyledSpinner")(
        py::arg("text") = reason_texts[py::int_(0)], py::arg("values") = reason_texts,
        py::arg("selected_font_size") = font_size(), py::arg("dropdown_height") = item_height,
        py::arg("dropdown_font_size") = font_size(), py::arg("item_bg_color") = global("input_bg_color"),
        py::arg("text_color") = global("input_text_color"), py::arg("size_hint") = share(0.5, 0.2),
        py::arg("pos_hint") = frame::centred());
    spinner.attr("set_selected_color")(global("button_color"));
    spinner.attr("set_panel_color")(global("background_color"), global("theme_main"));
    return spinner;
}

// Builds the form anew at each press and opens it last, when its state and buttons are in place.
void delete_account(const py::object& state, const py::object& /*instance*/) {
    const py::object language = state.attr("language");
    guarded_action("delete_account", language, [&] {
        py::object content = frame::frame_content();
        py::object question = frame::frame_label(in_language(text::kDeleteQuestion, language), 0.5);
        question.attr("pos_hint") = frame::centred();
        content.attr("add_widget")(question);

        // The same dict fills the selector and is kept in the form's state, so a selected text
        // finds its code even if the game's language changes while the form is open.
        py::dict reasons = delete_reasons(language);
        py::object spinner = reason_selector(py::list(reasons.attr("keys")()));
        content.attr("add_widget")(spinner);

        py::object popup = form_popup(text::kDeleteTitle, language, content, 0.5, 0.7, 0.5, 0.675);
        py::kwargs fields;
        fields["dashboard"] = state;
        fields["language"] = language;
        fields["delete_reasons"] = reasons;
        fields["delete_spinner"] = spinner;
        fields["delete_popup"] = popup;
        // The default for reason lets the button call the handler with its instance alone, as the
        // partial supplies just the deletion state.
        py::cpp_function handler(&on_delete, py::name("on_delete"), py::arg("deletion"), py::arg("instance"),
                                 py::arg("reason") = kNoReason);
        add_form_buttons(content, popup, toolkit::bind_partial(handler, toolkit::make_state(fields)), text::kCancel,
                         language, 0.3, spacing());
        popup.attr("open")();
    });
}

}  // namespace

// Nothing of the form is built here; the press reads the language and the dashboard's popup from
// the state as they are then.
py::object delete_account_action(const py::object& state) {
    py::cpp_function action(&delete_account, py::name("delete_account"), py::arg("state"), py::arg("instance"));
    return toolkit::bind_partial(action, state);
}

}  // namespace quorv::quorvan::dashboard
