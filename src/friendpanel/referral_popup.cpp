// FriendsPanel.refer_friends: a popup with a prepared invitation mail that Confirm hands to
// the platform's mail client.
#include "friendpanel/friendpanel.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/metrics.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::friendpanel {

namespace {

namespace tk = quorv::toolkit;

// Filled by position in texts_for, so the order of the fields must match both of its return lists.
// The formatted texts are Python strings that the struct owns; the others point to literals, which
// live as long as the program.
struct ReferralTexts {
    py::str subject;
    const char* hint;
    py::str message;
    const char* title;
    const char* confirm;
    const char* cancel;
};

// Python's format inserts the page first and the nickname second. It does not scan inserted text
// again, so a nickname containing braces appears unchanged. The Chinese text adds a slash and a
// language parameter to the page address; the English one uses the address as it is.
ReferralTexts texts_for(bool chinese, const py::str& nickname) {
    const py::str page = py::str(module_name("DOWNLOAD_PAGE_URL"));
    if (chinese) {
        return {py::str("来自{}的邀请").format(nickname), "请输入好友的电子邮件",
                py::str("您好！我正在玩岚樽扑克牌游戏，想邀请您一起玩。\n去这个网站下载游戏: {}/?lang=zh-hans。\n"
                        "注册后可以加我为好友。期待您的加入!\n--- 您的朋友： {}")
                    .format(page, nickname),
                "推荐好友", "确定", "取消"};
    }
    return {py::str("Invitation from {}").format(nickname), "Please enter your friend's email",
            py::str("Hello! I'm playing the Quorvan poker card game and would like to invite you to join me. \n"
                    "Download the game at: {}. \nAfter registering, you can add me as a friend. Looking forward to "
                    "your joining!\n--- Your friend: {}")
                .format(page, nickname),
            "Refer Friends", "Confirm", "Cancel"};
}

// Confirm: the mail goes to the mail client as edited, then the popup closes.
void on_refer(py::object state, py::object, py::object popup) {
    // The fields are read when Confirm is pressed, not when the popup opens, so the user's edits
    // count. strip() removes blanks and line breaks at both ends.
    py::object recipient = state.attr("refer_input").attr("text").attr("strip")();
    py::object message = state.attr("message_input").attr("text").attr("strip")();
    // The subject is the prepared one, since the popup offers no field for it. The result is not
    // used, so the popup closes whether or not a mail client was reached; an exception would leave
    // it open.
    module_name("send_email")(recipient, state.attr("subject_text"), message);
    popup.attr("dismiss")();
}

// Both buttons ask for the same share of 0.4, so they split their bar evenly. The caller binds the
// release handler, because Confirm and Cancel need the finished popup.
py::object popup_button(const py::object& self, const char* text) {
    py::object button = module_name("RoundedButtonImg")(py::arg("text") = text, py::arg("size_hint") = py::make_tuple(0.4, 1),
                                                        py::arg("font_size") = self.attr("font_sp"),
                                                        py::arg("color") = self.attr("btn_text_color"));
    button.attr("set_bg_color")(self.attr("btn_bg_color"));
    button.attr("pos_hint") = centred();
    return button;
}

void refer_friends(py::object self, py::object language, py::object my_nickname) {
    // An address already typed in the panel's top bar is carried over, so the user need not type
    // it again.
    const py::str typed = text_of(self.attr("email_input").attr("text")).attr("strip")();
    // The nickname may be the server's: the popup shows it as the seats do.
    const ReferralTexts texts = texts_for(is_chinese(language), tk::shown_text(my_nickname, tk::OutsideText::Name));
    py::object content = module_name("BoxLayout")(py::arg("orientation") = "vertical", py::arg("spacing") = tk::dp(10));
    // Slightly smaller than the panel's text: the default 14 gives 11.2.
    const double font_size = self.attr("font_sp").cast<double>() * 0.8;
    // Collected in a dict because either the text or the hint is passed, never both.
    py::dict recipient_options;
    if (py::len(typed) > 0) {
        recipient_options["text"] = typed;
    } else {
        recipient_options["hint_text"] = texts.hint;
    }
    recipient_options["size_hint"] = py::make_tuple(1, 0.15);
    recipient_options["font_size"] = font_size;
    recipient_options["font_name"] = self.attr("font_name");
    recipient_options["multiline"] = false;
    py::object refer_input = module_name("RoundedInput")(**recipient_options);
    content.attr("add_widget")(refer_input);
    // The message takes most of the height: recipient, message and buttons share it as 0.15 + 0.7
    // + 0.15 = 1.
    py::object message_input = module_name("RoundedInput")(
        py::arg("text") = texts.message, py::arg("size_hint") = py::make_tuple(1, 0.7), py::arg("font_size") = font_size,
        py::arg("font_name") = self.attr("font_name"), py::arg("multiline") = true);
    content.attr("add_widget")(message_input);
    py::object bar = module_name("BoxLayout")(py::arg("orientation") = "horizontal",
                                              py::arg("size_hint") = py::make_tuple(0.6, 0.15), py::arg("spacing") = tk::dp(2));
    bar.attr("pos_hint") = centred();
    py::object button_yes = popup_button(self, texts.confirm);
    py::object button_no = popup_button(self, texts.cancel);
    bar.attr("add_widget")(button_yes);
    bar.attr("add_widget")(button_no);
    content.attr("add_widget")(bar);
    py::object popup = module_name("Popup")(py::arg("title") = texts.title, py::arg("title_align") = "center",
                                            py::arg("title_size") = self.attr("font_sp"),
                                            py::arg("title_font") = self.attr("font_name"), py::arg("content") = content,
                                            py::arg("size_hint") = py::make_tuple(0.4, 0.5));
    button_no.attr("bind")(py::arg("on_release") = tk::method_call(popup, "dismiss"));
    // Keeps the inputs and the subject together for on_refer, which runs after this function has
    // returned and its local variables are gone.
    py::kwargs opening;
    opening["refer_input"] = refer_input;
    opening["message_input"] = message_input;
    opening["subject_text"] = texts.subject;
    py::object handler = tk::bind_partial(py::cpp_function(&on_refer, py::name("on_refer")), tk::make_state(opening));
    // The 0.3 s debounce keeps a double press from opening two mails. The popup is passed along as
    // an extra and arrives as on_refer's last argument, so it must exist before this binding.
    module_name("bind_debounced_once")(button_yes, "on_release", handler, 0.3, popup);
    popup.attr("open")();
}

}  // namespace

void add_referral_popup(tk::ClassBuilder& cls) {
    // The defaults serve calls from Python without arguments; the panel's own button passes both
    // values.
    cls.method("refer_friends", &refer_friends, py::arg("self"), py::arg("language") = "ENG",
               py::arg("my_nickname") = "");
}

}  // namespace quorv::friendpanel
