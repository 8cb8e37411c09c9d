// The auto play switch: the bot plays the local seat while it is on.
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/settings/settings.hpp"
#include "toolkit/py_logger.hpp"

namespace quorv::quorvan::settings {

namespace {

void auto_play_toggle(const py::object& instance) {
    guarded("auto_play_toggle", [&] {
        const bool now_on = !py::bool_(global("is_auto_play"));
        toolkit::log_info("Toggling auto play from %s to %s", py::bool_(!now_on), py::bool_(now_on));
        set_global("is_auto_play", py::bool_(now_on));
        instance.attr("text") = global(now_on ? "manual_button_text" : "auto_button_text");
        // The history cannot be replayed while the bot plays.
        table_widget().attr("history_button").attr("disabled") = now_on;
    });
}

}  // namespace

void define_auto_play(py::module_& m) {
    m.def("auto_play_toggle", &auto_play_toggle, py::arg("instance"),
          "Switches auto play on or off and shows the mode on the button.");
}

}  // namespace quorv::quorvan::settings
