#include "quorvan/message_line.hpp"

#include "quorvan/module_state.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan {

namespace {

void set_text(const py::object& text, const py::args&) {
    py::object root = table_widget();
    if (!root.is_none()) root.attr("message_label").attr("text") = text;
}

}  // namespace

py::object table_widget() {
    py::object app = screen_attr("game_app");
    if (app.is_none() || !py::bool_(app)) return py::none();
    return app.attr("root");
}

void show_message(const py::object& text) {
    if (toolkit::on_ui_thread()) {
        set_text(text, py::args());
        return;
    }
    // The table is looked up when the post runs: the screen shown then gets the line.
    toolkit::post_to_ui(toolkit::bind_partial(py::cpp_function(&set_text, py::name("show_message")), text));
}

}  // namespace quorv::quorvan
