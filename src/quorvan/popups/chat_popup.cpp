// One short message to the players of the online table, sent on a worker.
#include <algorithm>

#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "quorvan/popups/popups.hpp"
#include "quorvan/popups/server_request.hpp"
#include "quorvan/popups/table_popups.hpp"
#include "quorvan/texts.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/records.hpp"

namespace quorv::quorvan::popups {

namespace {

namespace tk = quorv::toolkit;

// The hint and the too-long text spell out 100 themselves, so all of them must change together.
constexpr long kMaxMessageLength = 100;  // code points

constexpr Bilingual kTitle{"Send a message", "发送消息"};
constexpr Bilingual kHint{"Please enter your message, limited to 100 characters.", "请输入您要发送的消息，限制100字以内。"};
constexpr Bilingual kNotice{
    "This is not a chat window! \nPlease only send important notice to other playes in this table. \nPlease use "
    "respectful and considerate language. \nOtherwise, the table host can mute your messages.",
    "这个不是聊天窗口。\n请只发送重要消息给牌桌上的其他玩家！\n请使用礼貌、得体的语言。\n否则，牌桌管理员可以屏蔽你的消息。"};
constexpr Bilingual kSend{"Send", "发送"};
constexpr Bilingual kCancel{"Cancel", "取消"};
constexpr Bilingual kTooLong{"Message is too long, please limit to 100 characters.", "消息太长了，请限制在100字以内。"};
constexpr Bilingual kSendFailed{"Failed to send message.", "消息发送失败了。"};

// On the worker.
py::object send_message(const py::object& api_client, const py::object& table_id, const py::object& nickname,
                        const py::object& message) {
    return api_client.attr("send_table_message")(py::arg("table_id") = table_id, py::arg("sender_nickname") = nickname,
                                                 py::arg("message") = message);
}

// Only an ok equal to False counts as a failure: a reply with no ok field gives None, which shows
// no message. The popup closes in both cases.
void show_sent(const py::object& state, const py::object& reply) {
    py::object ok = tk::record_field(tk::as_record(reply), "ok", py::none());
    if (ok.equal(py::bool_(false))) show_message(localized(kSendFailed));
    state.attr("popup").attr("dismiss")();
}

// The text is trimmed as Python trims (Unicode white space) and measured in code points.
void on_send(const py::object& state, const py::object&, const py::object& table_id) {
    guarded("on_send", [&] {
        py::object nickname = app::own_nickname();
        py::str message = py::str(state.attr("msg_input").attr("text")).attr("strip")();
        // Text of white space alone is empty after the trim; nothing is sent and the popup stays
        // open.
        if (py::len(message) == 0) return;
        // 100 code points pass and 101 are refused. The popup stays open with the text still in
        // it, so it can be shortened.
        if (static_cast<long>(py::len(message)) > kMaxMessageLength) {
            show_message(localized(kTooLong));
            return;
        }
        py::cpp_function send(&send_message, py::name("send_message"));
        py::cpp_function show(&show_sent, py::name("show_sent"));
        // Everything the worker needs is bound here, so send_message reads no widget. show_sent
        // has state bound first, and the reply arrives as its second argument.
        request_once(state, {"The table message", tk::bind_partial(send, global("api_client"), table_id, nickname, message),
                             tk::bind_partial(show, state)});
    });
}

void open_chat_popup(const py::object&) {
    py::object content = frame_content();
    py::object msg_input = global("RoundedInput")(py::arg("hint_text") = localized(kHint), py::arg("multiline") = true,
                                                  py::arg("size_hint") = py::make_tuple(1, 0.2),
                                                  py::arg("font_size") = screen_attr("font_size"),
                                                  py::arg("flat_bg") = true);
    msg_input.attr("set_bg_color")(global("input_bg_color"));
    msg_input.attr("set_text_color")(global("input_text_color"));
    content.attr("add_widget")(msg_input);
    content.attr("add_widget")(frame_label(localized(kNotice), 0.5));
    py::tuple size = size_by_device(0.7, 0.8, 0.6);
    py::object popup = frame_popup(localized(kTitle), content, size);
    py::kwargs values;
    // on_send reads the input's text through this state at the press, and show_sent closes the
    // popup through it.
    values["popup"] = popup;
    values["msg_input"] = msg_input;
    py::object state = tk::make_state(values);

    py::object button_bar = frame_button_bar(0.4, 0.3);
    py::object button_send = frame_button(localized(kSend), 1);
    py::kwargs keywords;
    // Read once, when the popup opens: the message goes to the table of that moment even if
    // table_ws changes before Send is pressed.
    keywords["table_id"] = current_table_id();
    // The argument names are declared so that table_id can come as a keyword next to the bound
    // state and the pressed button; without them pybind11 would accept positions only.
    bind_debounced(button_send, "on_release",
                   tk::bind_partial(py::cpp_function(&on_send, py::name("on_send"), py::arg("state"), py::arg("instance"),
                                                     py::arg("table_id") = py::none()),
                                    state),
                   2, keywords);
    py::object button_cancel = frame_button(localized(kCancel), 1);
    // Cancel needs neither the state nor the table id, so it is tied to the popup alone.
    close_on_release(button_cancel, popup);
    button_bar.attr("add_widget")(button_send);
    button_bar.attr("add_widget")(button_cancel);
    content.attr("add_widget")(button_bar);
    // High, above where a phone's keyboard rises; the taller phone popup is lowered so its title stays on screen.
    popup.attr("pos_hint") = centred(std::min(0.7, 1.0 - size[1].cast<double>() / 2));
    popup.attr("open")();
    close_with_table(popup);
    close_after(popup, 30);
}

}  // namespace

// Without a table there is no id: the server client refuses to send, and Send says so.
py::object current_table_id() {
    py::object table_ws = global("table_ws");
    return table_ws.is_none() ? py::object(py::none()) : py::getattr(table_ws, "table_id", py::none());
}

void define_chat_popup(py::module_& m) {
    m.def("open_chat_popup", &open_chat_popup, py::arg("instance"),
          "Opens the popup that sends one message to the table; it closes itself after 30 seconds.");
}

}  // namespace quorv::quorvan::popups
