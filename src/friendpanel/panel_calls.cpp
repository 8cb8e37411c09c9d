// FriendsPanel: its calls to the friends service run on the panel's worker, and their answers
// are shown on the UI thread; a panel taken off its table drops the answers still coming.
#include "friendpanel/friendpanel.hpp"
#include "toolkit/background_call.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::friendpanel {

namespace {

namespace tk = quorv::toolkit;

void show_failure(const py::object& panel, const py::str& failure, const py::object& /*error*/) {
    panel.attr("_set_info")(failure);
}

// Kivy passes the panel and its new parent.
void drop_when_removed(const py::object& panel, const py::object& parent) {
    if (parent.is_none()) tk::drop_background_calls(panel);
}

}  // namespace

void start_panel_call(const py::object& panel, const char* name, const py::object& call, const py::object& on_result,
                      const char* failure) {
    panel.attr("_set_info")(pick(panel, "Loading...", "正在加载..."));
    py::cpp_function failed(&show_failure, py::name("show_failure"));
    tk::call_in_background(name, call, {on_result, tk::bind_partial(failed, panel, py::str(failure))}, panel);
}

void drop_calls_when_closed(const py::object& panel) {
    panel.attr("bind")(py::arg("parent") = py::cpp_function(&drop_when_removed, py::name("drop_when_removed")));
}

}  // namespace quorv::friendpanel
