// The dashboard's feedback form: a prefilled subject and message sent to the server on a
// worker; the verdict goes to the table's message line.
#include "quorvan/dashboard/dashboard.hpp"
#include "quorvan/dashboard/dashboard_support.hpp"
#include "quorvan/dashboard/dashboard_texts.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/server_request.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/records.hpp"
#include "toolkit/typed_text.hpp"

namespace quorv::quorvan::dashboard {

namespace {

namespace frame = quorv::quorvan::popups;

// The field's text as it is sent: cleaned as typed text is (the subject one line, the message
// with its line breaks), then without white space at its ends.
py::str subject_of(const py::object& input) { return toolkit::typed_line(input.attr("text")).attr("strip")(); }
py::str message_of(const py::object& input) { return toolkit::typed_lines(input.attr("text")).attr("strip")(); }

// On the worker.
py::object send(const py::object& api_client, const py::kwargs& feedback) {
    // The keys set in on_send become keyword names here, so they have to match the parameters of
    // the client's send_feedback.
    return api_client.attr("send_feedback")(**feedback);
}

// Decides by the "message" field alone: a non-empty string there means accepted. {"message":
// "Thanks"} shows "Thanks"; {"error": "Too long"} has no message, so "Too long" is shown. Both
// outcomes close the form.
void show_verdict(const py::object& form, const py::object& reply) {
    py::dict answer = toolkit::as_record(reply);
    py::object thanks = toolkit::record_field(answer, "message", py::none());
    // The type is tested before the length, because taking the length of None or a number would
    // raise.
    const bool accepted = PyUnicode_Check(thanks.ptr()) && py::len(thanks) > 0;
    show_message(accepted ? thanks : toolkit::record_field(answer, "error", py::str("")));
    form.attr("feedback_popup").attr("dismiss")();
}

void on_send(const py::object& form, const py::object& /*instance*/) {
    // Read outside the guard, since the guard needs the language to report a failure.
    const py::object language = form.attr("language");
    guarded_action("on_send", language, [&] {
        // The fields are read here, before the request starts, so the worker gets finished strings
        // and touches no widget.
        const py::str subject = subject_of(form.attr("subject_input"));
        const py::str message = message_of(form.attr("message_input"));
        if (py::len(subject) == 0 || py::len(message) == 0) {
            show_message(in_language(text::kFeedbackEmpty, language));
            return;
        }
        py::kwargs feedback;
        // The setting sent to the server is the game's global one, read at the press; the form's
        // own language only chooses the wording shown.
        feedback["language"] = global("preferred_language");
        feedback["subject"] = subject;
        feedback["message"] = message;
        feedback["app_ver"] = global("APP_VERSION");
        feedback["platform"] = global("PLAT_FORM");
        py::cpp_function ask(&send, py::name("send_feedback"));
        py::cpp_function show(&show_verdict, py::name("show_feedback_verdict"));
        // The call for the worker is fully bound, while the other two callables each wait for one
        // argument, the reply or the error. Passing the same form state at each press ties the
        // requests to this form, unlike the leaderboard, which passes a fresh state so that no
        // press waits for another.
        popups::request_once(form, {"The feedback", toolkit::bind_partial(ask, global("api_client"), **feedback),
                                    toolkit::bind_partial(show, form), failure_reporter("on_send", language)});
    });
}

py::object feedback_input(const py::str& text, py::tuple size_hint, bool multiline) {
    py::object input = global("RoundedInput")(py::arg("text") = text, py::arg("size_hint") = std::move(size_hint),
                                              py::arg("font_size") = font_size(), py::arg("multiline") = multiline,
                                              py::arg("flat_bg") = true);
    input.attr("set_bg_color")(global("input_bg_color"));
    input.attr("set_text_color")(global("input_text_color"));
    return input;
}

// Closes the dashboard, builds the form and gathers its inputs and popup in one state object.
// on_send and show_verdict read that object by field name, so a renamed field has to change there
// too.
void send_feedback(const py::object& state, const py::object& /*instance*/, const py::object& language,
                   const py::object& my_nickname) {
    guarded_action("send_feedback", language, [&] {
        state.attr("dashboard_popup").attr("dismiss")();
        py::object content = frame::frame_content();
        // py::str lets a nickname of another type be formatted as well. For Ann the English
        // subject reads "Feedback from Ann".
        py::object subject = feedback_input(in_language(text::kFeedbackSubject, language).format(py::str(my_nickname)),
                                            share(1, 0.2), false);
        // The height shares of subject, message and button row add up to 0.2 + 0.58 + 0.2 = 0.98
        // of the content.
        py::object message = feedback_input(in_language(text::kFeedbackGreeting, language), share(1, 0.58), true);
        content.attr("add_widget")(subject);
        content.attr("add_widget")(message);

        py::object popup = form_popup(text::kFeedbackTitle, language, content, 0.4, 0.8, 0.6, 0.65);
        py::kwargs fields;
        fields["language"] = language;
        fields["subject_input"] = subject;
        fields["message_input"] = message;
        // The popup belongs to the state that the Confirm handler carries, so it has to exist
        // before the buttons are added.
        fields["feedback_popup"] = popup;
        py::cpp_function handler(&on_send, py::name("on_send"));
        add_form_buttons(content, popup, toolkit::bind_partial(handler, toolkit::make_state(fields)), text::kCancel,
                         language, 0.2, 0);
        popup.attr("open")();
    });
}

}  // namespace

py::object send_feedback_action(const py::object& state) {
    // The state is bound below and the pressed widget arrives as the instance; language and
    // nickname can be supplied by name or left at their defaults.
    py::cpp_function action(&send_feedback, py::name("send_feedback"), py::arg("state"), py::arg("instance"),
                            py::arg("language") = "ENG", py::arg("my_nickname") = "");
    return toolkit::bind_partial(action, state);
}

}  // namespace quorv::quorvan::dashboard
