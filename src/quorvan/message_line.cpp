#include "quorvan/message_line.hpp"

#include <algorithm>

#include "quorvan/module_state.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan {

namespace {

// The clock time until which the notice on a message line holds it, kept on the line.
constexpr const char* kNoticeUntil = "_notice_until";

double frame_time() { return import_name("kivy.clock", "Clock").attr("get_time")().cast<double>(); }

void set_text(const py::object& text, const py::args&) {
    py::object root = table_widget();
    if (root.is_none()) return;
    py::object label = root.attr("message_label");
    label.attr("text") = text;
    py::setattr(label, kNoticeUntil, py::float_(py::bool_(text) ? frame_time() + kNoticeSeconds : 0.0));
}

}  // namespace

double notice_time_left(const py::object& label) {
    const double until = py::getattr(label, kNoticeUntil, py::float_(0.0)).cast<double>();
    return std::max(0.0, until - frame_time());
}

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
