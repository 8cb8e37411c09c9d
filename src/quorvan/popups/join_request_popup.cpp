// A player asks to join the table the local player hosts: Accept or Reject, sent on a worker.
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/popups.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/background_call.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/records.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::popups {

namespace {

namespace tk = quorv::toolkit;

constexpr Bilingual kTitle{"Request to join", "请求加入牌桌"};
// Both texts begin with a space because the nickname is put directly in front: "Ann" gives "Ann
// requests to join your table!".
constexpr Bilingual kRequests{" requests to join your table! \nDo you approve?", " 请求加入您的牌桌一起玩！\n您批准吗？"};
constexpr Bilingual kAccept{"Accept", "接受"};
constexpr Bilingual kReject{"Reject", "拒绝"};
constexpr Bilingual kAcceptFailed{"Failed to approve join request.", "批准加入请求出错了。"};
constexpr Bilingual kRejectFailed{"Failed to reject join request.", "拒绝加入请求出错了。"};

// On the worker.
py::object respond(const py::object& api_client, const py::object& request_id, const py::str& decision) {
    return api_client.attr("respond_join_request")(py::arg("request_id") = request_id, py::arg("decision") = decision);
}

// A reply refused by the server or never sent (an unusable id included) carries a false "ok".
void show_failure_of(const py::str& failure, const py::object& reply) {
    // A reply without the field counts as a success, so silence from the server is not reported as
    // a failure.
    py::object ok = tk::record_field(tk::as_record(reply), "ok", py::bool_(true));
    // The value is tested for truth, not compared with False, so a 0 counts as a refusal too. A
    // successful answer shows nothing.
    if (!py::bool_(ok)) show_message(failure);
}

// Both buttons end here and differ only in the decision and the failure text. The popup closes
// before the answer is sent, so the host does not wait for the server; a failure is told on the
// message line. That text is put into the language now, at the press, and not when the reply
// arrives.
void answer(const py::object& state, const char* decision, const Bilingual& failure) {
    state.attr("popup").attr("dismiss")();
    py::cpp_function send(&respond, py::name("respond_join_request"));
    py::cpp_function show(&show_failure_of, py::name("show_join_answer"));
    tk::call_in_background("The join request's answer",
                           tk::bind_partial(send, global("api_client"), state.attr("request_id"), py::str(decision)),
                           {tk::bind_partial(show, localized(failure))});
}

// "approve" is the word the request carries. It is independent of the caption, so changing the
// button's text leaves it alone.
void on_accept(const py::object& state, const py::object&) {
    guarded("on_accept", [&] { answer(state, "approve", kAcceptFailed); });
}

// A rejection is sent like an acceptance; closing the popup by itself sends nothing.
void on_reject(const py::object& state, const py::object&) {
    guarded("on_reject", [&] { answer(state, "reject", kRejectFailed); });
}

void on_join_request_popup(const py::object& request_id, const py::object& requester_nickname) {
    py::kwargs keywords;
    keywords["request_id"] = request_id;
    keywords["requester_nickname"] = requester_nickname;
    // A call made off the UI thread is handed over with the same keywords and ends here, before a
    // widget is made. The call repeated on the UI thread goes past this line and builds the popup.
    if (tk::handed_to_ui(global("on_join_request_popup"), py::args(), keywords)) return;

    py::object content = frame_content();
    py::object popup = frame_popup(localized(kTitle), content, py::make_tuple(0.4, 0.3));
    popup.attr("pos_hint") = centred(0.6);
    py::kwargs values;
    // Both handlers share this state: the popup to close and the request to answer. The id is
    // fixed here, so a later request with its own popup cannot change which one a press answers.
    values["popup"] = popup;
    values["request_id"] = request_id;
    py::object state = tk::make_state(values);
    // str() lets the nickname be joined to the text whatever its type. The label's 0.5 and the
    // bar's 0.5 fill the content's height.
    content.attr("add_widget")(frame_label(py::str(requester_nickname) + localized(kRequests), 0.5));
    py::object button_bar = frame_button_bar(0.5, 0.5);
    py::object button_ok = frame_button(localized(kAccept), 0.5);
    py::object button_no = frame_button(localized(kReject), 0.5);
    // The handlers are debounced, so quick repeated presses do not send the answer twice.
    bind_debounced(button_ok, "on_release", tk::bind_partial(py::cpp_function(&on_accept, py::name("on_accept")), state), 2);
    bind_debounced(button_no, "on_release", tk::bind_partial(py::cpp_function(&on_reject, py::name("on_reject")), state), 2);
    button_bar.attr("add_widget")(button_ok);
    button_bar.attr("add_widget")(button_no);
    content.attr("add_widget")(button_bar);
    popup.attr("open")();
    // The timer only dismisses the popup: after 30 seconds without a press, no answer is sent.
    close_after(popup, 30);
}

}  // namespace

void define_join_request_popup(py::module_& m) {
    m.def("on_join_request_popup", &on_join_request_popup, py::arg("request_id") = py::none(),
          py::arg("requester_nickname") = py::none(),
          "Asks the host to accept or reject a join request (on the UI thread); it closes itself after 30 seconds.");
}

}  // namespace quorv::quorvan::popups
