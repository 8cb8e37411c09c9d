// FriendsPanel: accepting, declining and cancelling requests, unfriending, and the choice of
// friends to play together.
#include <string_view>

#include "friendpanel/friendpanel.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::friendpanel {

namespace {

namespace tk = quorv::toolkit;

// The service's answer text after the list has been reloaded, so it replaces the count line.
void run_action(const py::object& self, const char* operation, const py::object& id, bool unfriending) {
    py::object result = self.attr("service").attr(operation)(id);
    py::object res = py::reinterpret_borrow<py::tuple>(result)[1];
    if (unfriending) self.attr("together_list").attr("pop")(id, py::none());
    self.attr("refresh_all")();
    py::object message = py::isinstance<py::dict>(res) ? res.attr("get")("message", "") : py::str("");
    self.attr("_set_info")(py::bool_(message) ? tk::shown_text(message, tk::OutsideText::Notice) : message);
}

void together(py::object self, py::object value, py::object user_id, py::object nickname) {
    py::object chosen = self.attr("together_list");
    const py::str name = py::str(nickname);
    if (py::bool_(value)) {
        chosen[user_id] = nickname;
        self.attr("_set_info")(py::str(pick(self, "Inviting {} to play together.", "邀请 {} 一起玩。")).format(name));
    } else {
        chosen.attr("pop")(user_id, py::none());
        self.attr("_set_info")(py::str(pick(self, "Cancelled invitation for {}.", "取消邀请 {} 一起玩。")).format(name));
    }
}

}  // namespace

void add_friend_actions(tk::ClassBuilder& cls) {
    struct Action {
        const char* method;
        const char* operation;
        const char* id;
    };
    for (const Action& a : {Action{"accept", "accept_request", "request_id"},
                            Action{"decline", "decline_request", "request_id"},
                            Action{"cancel", "cancel_request", "request_id"}, Action{"unfriend", "unfriend", "user_id"}}) {
        const bool unfriending = std::string_view(a.method) == "unfriend";
        cls.method(a.method, [a, unfriending](py::object self, py::object id) {
            run_action(self, a.operation, id, unfriending);
        }, py::arg("self"), py::arg(a.id));
    }
    cls.method("together", &together, py::arg("self"), py::arg("value"), py::arg("user_id"), py::arg("nickname"));
}

}  // namespace quorv::friendpanel
