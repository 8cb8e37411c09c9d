// FriendsPanel: accepting, declining and cancelling requests, unfriending, and the choice of
// friends to play together.
#include <string_view>

#include "friendpanel/friendpanel.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/shown_text.hpp"

namespace quorv::friendpanel {

namespace {

namespace tk = quorv::toolkit;

// On the worker: the action, then the lists; (the action's answer record, the lists).
py::tuple act_then_load(const py::object& service, const py::str& operation, const py::object& id) {
    py::object result = service.attr(operation)(id);
    py::object res = py::reinterpret_borrow<py::tuple>(result)[1];
    return py::make_tuple(res, load_lists(service));
}

// The service's answer text after the list has been reloaded, so it replaces the count line.
void show_action_answer(const py::object& self, const py::tuple& outcome) {
    show_lists(self, outcome[1]);
    py::object res = outcome[0];
    py::object message = py::isinstance<py::dict>(res) ? res.attr("get")("message", "") : py::str("");
    self.attr("_set_info")(py::bool_(message) ? tk::shown_text(message, tk::OutsideText::Notice) : message);
}

// A friend no longer a friend is no longer chosen to play, whatever the answer, from the press on.
void run_action(const py::object& self, const char* operation, const py::object& id, bool unfriending) {
    if (unfriending) self.attr("together_list").attr("pop")(id, py::none());
    py::cpp_function act(&act_then_load, py::name("act_then_load"));
    py::cpp_function show(&show_action_answer, py::name("show_action_answer"));
    start_panel_call(self, "The friends panel's action", tk::bind_partial(act, self.attr("service"), py::str(operation), id),
                     tk::bind_partial(show, self), kFriendsLoadFailure);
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
