// FriendsPanel: sending a friend request by e-mail address, from the panel's input or for a
// table's host, and the popup for an address that has no account.
#include "core/accountform/form_checks.hpp"
#include "friendpanel/friendpanel.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::friendpanel {

namespace {

namespace tk = quorv::toolkit;

constexpr const char* kSendFailure = "Failed to send request";  // English only, as the load failures

// str() turns None into the text "None", which is not blank, so a caller must test for None first,
// as on_send does.
bool blank(const py::handle& text) { return py::len(py::str(text).attr("strip")()) == 0; }

// On the worker: the request, then the lists when it reached an account; (answer, lists or None).
py::tuple send_then_load(const py::object& service, const py::object& address) {
    py::tuple answer = service.attr("send_friend_request")(address);
    py::object res = answer[1];
    // The type test comes before get, which only a dict is sure to have. A successful answer with
    // exists false gives None for the lists, and show_send_answer takes that as an address without
    // an account.
    const bool sent = py::bool_(answer[0]) && py::isinstance<py::dict>(res) && py::bool_(res.attr("get")("exists"));
    return py::make_tuple(answer, sent ? py::object(load_lists(service)) : py::object(py::none()));
}

// Picks one of three results from the outcome: a false first item in the answer shows an error,
// reloaded lists mean the request was sent, and None in their place leads to the not-found line
// and the invitation popup.
void show_send_answer(const py::object& self, const py::object& address, const py::tuple& outcome) {
    py::tuple answer = outcome[0];
    py::object res = answer[1];
    // The address, typed or a table host's from the server, is sent whole and shown cut.
    const py::str shown = tk::shown_text(address, tk::OutsideText::Address);
    if (!py::bool_(answer[0])) {
        py::object message = py::isinstance<py::dict>(res) ? res.attr("get")("message") : py::none();
        // A missing or empty message is false in Python, so both cases fall back to the fixed
        // failure text.
        self.attr("_set_info")(py::bool_(message) ? tk::shown_text(message, tk::OutsideText::Notice)
                                                  : py::str(kSendFailure));
        return;
    }
    if (!outcome[1].is_none()) {
        // The lists are shown first, so that the confirmation set next is the info text that
        // remains.
        show_lists(self, outcome[1]);
        self.attr("_set_info")(py::str(pick(self, "Request sent to {}", "已发送请求给 {}")).format(shown));
        return;
    }
    self.attr("_set_info")(py::str(pick(self, "User {} not found", "没有找到用户 {}")).format(shown));
    // Passes the cut text, not the full address, so the popup and the info line show the same
    // form.
    self.attr("open_invite_popup")(shown, py::arg("language") = self.attr("language"));
}

// Without a user_id the address comes from the input box and must look like an e-mail address.
// With one, the caller supplies the address, and only an existing friendship or a missing or blank
// address stops it. Each failed check sets the info line and returns before any call to the
// service.
void on_send(py::object self, py::object user_id, py::object email) {
    py::object address;
    if (user_id.is_none()) {
        address = text_of(self.attr("email_input").attr("text")).attr("strip")();
        if (py::len(address) == 0) {
            self.attr("_set_info")(pick(self, "Please enter your friend's email.", "请输入好友的电子邮件。"));
            return;
        }
        if (!core::accountform::looks_like_email(py::str(address).cast<std::string>())) {
            self.attr("_set_info")(pick(self, "Please enter a valid email address", "请输入有效的电子邮件地址"));
            return;
        }
    } else {
        if (self.attr("friend_list").attr("__contains__")(user_id).cast<bool>()) {
            self.attr("_set_info")(pick(self, "You are already friends.", "你们已经是好友了。"));
            return;
        }
        if (email.is_none() || blank(email)) {
            self.attr("_set_info")(pick(self, "Failed to get email.", "无法获取电子邮件。"));
            return;
        }
        address = email;
    }
    // Wrapped as Python callables so that arguments can be bound now and the calls made later. The
    // address is bound to both: one sends it, the other names it in the result.
    py::cpp_function send(&send_then_load, py::name("send_then_load"));
    py::cpp_function show(&show_send_answer, py::name("show_send_answer"));
    start_panel_call(self, "The friend request", tk::bind_partial(send, self.attr("service"), address),
                     tk::bind_partial(show, self, address), kSendFailure);
}

// The 0.1 is a share, not a fixed height. The popup's column holds shares of 0.1, 0.4, 0.1 and
// 0.3, 0.9 in all, so each spacer gets about 11% of the height left after spacing, the message 44%
// and the button 33%.
py::object spacer() { return module_name("Label")(py::arg("text") = "", py::arg("size_hint") = py::make_tuple(1, 0.1)); }

// The language is a parameter rather than read from self, so a caller that leaves it out gets the
// "ENG" default whatever the panel uses; show_send_answer passes the panel's own.
void open_invite_popup(py::object self, py::object email, py::object language) {
    const bool chinese = is_chinese(language);
    const py::str address = py::str(email);
    py::object content = module_name("BoxLayout")(py::arg("orientation") = "vertical", py::arg("spacing") = tk::dp(6));
    content.attr("add_widget")(spacer());
    py::str message = chinese ? py::str("用户 {} 还没有注册。\n请先邀请他加入游戏。").format(address)
                              : py::str("User {} has not registered yet.\nPlease send invitation first.").format(address);
    content.attr("add_widget")(module_name("RoundedLabel")(
        py::arg("text") = message, py::arg("font_size") = self.attr("font_sp"), py::arg("font_name") = self.attr("font_name"),
        py::arg("size_hint") = py::make_tuple(1, 0.4), py::arg("padding") = py::make_tuple(0, 0)));
    content.attr("add_widget")(spacer());
    py::object ok = module_name("RoundedButtonImg")(
        py::arg("text") = chinese ? "确定" : "OK", py::arg("size_hint") = py::make_tuple(0.4, 0.3),
        py::arg("font_size") = self.attr("font_sp"), py::arg("color") = self.attr("btn_text_color"));
    ok.attr("set_bg_color")(self.attr("btn_bg_color"));
    // The button takes only 0.4 of the column's width, so it needs a position hint to sit in the
    // middle.
    ok.attr("pos_hint") = centred();
    content.attr("add_widget")(ok);
    py::object popup = module_name("Popup")(
        py::arg("title") = chinese ? "邀请好友" : "Invite Friend", py::arg("title_color") = self.attr("btn_text_color"),
        py::arg("title_align") = "center", py::arg("title_size") = self.attr("font_sp"),
        py::arg("title_font") = self.attr("font_name"), py::arg("content") = content,
        py::arg("size_hint") = py::make_tuple(0.4, 0.4));
    // Bound only now because the button is part of the popup's content and so has to exist before
    // the popup it dismisses.
    ok.attr("bind")(py::arg("on_release") = tk::method_call(popup, "dismiss"));
    popup.attr("open")();
}

}  // namespace

// Both arguments of _on_send default to None, so a call without them takes the input box path; a
// call for a table's host must give user_id and email together.
void add_friend_requests(tk::ClassBuilder& cls) {
    cls.method("_on_send", &on_send, py::arg("self"), py::arg("user_id") = py::none(), py::arg("email") = py::none())
        .method("open_invite_popup", &open_invite_popup, py::arg("self"), py::arg("email"), py::arg("language") = "ENG");
}

}  // namespace quorv::friendpanel
