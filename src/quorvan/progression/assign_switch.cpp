// The Assign and Play buttons share one place in the calling row: one is collapsed while the
// other shows. The switch happens at the next frame, on the UI thread.
#include "quorvan/handler_guard.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/progression/progression.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan::progression {

namespace {

void switch_buttons(bool to_hide, const py::object& /*dt*/) {
    guarded("hideshow_assign_button", [&] {
        py::object root = table_widget();
        if (root.is_none()) return;
        if (to_hide) {
            root.attr("assign_button").attr("hide")();
            root.attr("play_button").attr("show")();
            root.attr("play_button").attr("disabled") = true;  // show() enabled it
        } else {
            root.attr("play_button").attr("hide")();
            root.attr("assign_button").attr("show")();
        }
    });
}

void hideshow_assign_button(bool to_hide) {
    toolkit::schedule_once(toolkit::bind_partial(py::cpp_function(&switch_buttons, py::name("_do")), to_hide), 0);
}

}  // namespace

void define_assign_switch(py::module_& m) {
    m.def("hideshow_assign_button", &hideshow_assign_button, py::arg("to_hide") = false,
          "At the next frame: to_hide collapses Assign and shows Play disabled; otherwise collapses Play and shows Assign.");
}

}  // namespace quorv::quorvan::progression
