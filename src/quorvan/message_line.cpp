#include "quorvan/message_line.hpp"

#include <algorithm>

#include "quorvan/module_state.hpp"
#include "toolkit/callbacks.hpp"
#include "toolkit/ui_thread.hpp"

namespace quorv::quorvan {

namespace {

// What a message line holds, kept on the line: the clock time until which its notice holds it,
// the notice, the round's latest line shown under it (None while none came), whether the end of
// the hold is scheduled, and the round's line last shown alone.
constexpr const char* kNoticeUntil = "_notice_until";
constexpr const char* kHeldNotice = "_held_notice";
constexpr const char* kLineUnderNotice = "_round_line_under_notice";
constexpr const char* kEndScheduled = "_notice_end_scheduled";
constexpr const char* kRoundLineShown = "_round_line_shown";

double frame_time() { return import_name("kivy.clock", "Clock").attr("get_time")().cast<double>(); }

// Clock seconds before the notice on `label` gives way to the round's lines; 0 when it does now.
double notice_time_left(const py::object& label) {
    const double until = py::getattr(label, kNoticeUntil, py::float_(0.0)).cast<double>();
    return std::max(0.0, until - frame_time());
}

bool at_online_table() {
    if (!has_global("MultiPlayerScreen")) return false;
    const py::object online = global("MultiPlayerScreen");
    return PyType_Check(online.ptr()) && py::isinstance(screen_attr("game_app"), online);
}

py::object line_under_notice(const py::object& label) { return py::getattr(label, kLineUnderNotice, py::none()); }

void show_round_line_alone(const py::object& label, const py::object& line) {
    py::setattr(label, kLineUnderNotice, py::none());
    py::setattr(label, kRoundLineShown, line);
    label.attr("text") = line;
}

// The round's line the label shows now, which a notice covers, or None.
py::object round_line_covered(const py::object& label) {
    py::object shown = py::getattr(label, kRoundLineShown, py::none());
    if (shown.is_none() || !py::bool_(shown) || !py::object(label.attr("text")).equal(shown)) return py::none();
    return shown;
}

py::object notice_over(const py::object& notice, const py::object& line) {
    if (line.is_none() || !py::bool_(line)) return notice;
    return py::str(notice) + py::str("\n") + py::str(line);
}

void end_notice(const py::object& label, const py::args&);

void schedule_end(const py::object& label, double seconds) {
    if (py::bool_(py::getattr(label, kEndScheduled, py::bool_(false)))) return;
    py::setattr(label, kEndScheduled, py::bool_(true));
    static auto* ender = new py::object(py::cpp_function(&end_notice, py::name("end_message_line_notice")));
    toolkit::schedule_once(toolkit::bind_partial(*ender, label), seconds);
}

// The hold is over, unless a later notice holds the line longer: the round's latest line that
// came during it takes the line.
void end_notice(const py::object& label, const py::args&) {
    py::setattr(label, kEndScheduled, py::bool_(false));
    const double left = notice_time_left(label);
    if (left > 0) return schedule_end(label, left);
    py::object line = line_under_notice(label);
    if (!line.is_none()) show_round_line_alone(label, line);
}

// The notices given before the first table screen, in their order.
constexpr const char* kHeldForTable = "_notices_held_for_the_table";

py::list notices_held_for_the_table() {
    if (!has_global(kHeldForTable)) set_global(kHeldForTable, py::list());
    return global(kHeldForTable);
}

void set_notice(const py::object& text, const py::args&) {
    py::object root = table_widget();
    if (root.is_none()) {
        py::list held = notices_held_for_the_table();
        if (py::bool_(text)) {
            held.append(text);
        } else {
            held.attr("clear")();
        }
        return;
    }
    py::object label = root.attr("message_label");
    if (!py::bool_(text) || at_online_table()) {
        label.attr("text") = text;
        py::setattr(label, kNoticeUntil, py::float_(0.0));
        py::setattr(label, kLineUnderNotice, py::none());
        return;
    }
    // The round's line stays under the notice: the one that came under a notice still held, or
    // the one the notice covers.
    py::object line = notice_time_left(label) > 0 ? line_under_notice(label) : round_line_covered(label);
    py::setattr(label, kLineUnderNotice, line);
    py::setattr(label, kHeldNotice, text);
    py::setattr(label, kNoticeUntil, py::float_(frame_time() + kNoticeSeconds));
    label.attr("text") = notice_over(text, line);
    if (!line.is_none()) schedule_end(label, kNoticeSeconds);
}

}  // namespace

py::object table_widget() {
    py::object app = screen_attr("game_app");
    if (app.is_none() || !py::bool_(app)) return py::none();
    return app.attr("root");
}

void show_message(const py::object& text) {
    if (toolkit::on_ui_thread()) {
        set_notice(text, py::args());
        return;
    }
    // The table is looked up when the post runs: the screen shown then gets the line.
    toolkit::post_to_ui(toolkit::bind_partial(py::cpp_function(&set_notice, py::name("show_message")), text));
}

void show_notices_held_for_the_table() {
    py::list held = notices_held_for_the_table();
    py::object root = table_widget();
    if (py::len(held) == 0 || root.is_none()) return;
    py::object opened_with = root.attr("message_label").attr("text");
    if (py::bool_(opened_with)) held.append(opened_with);
    py::object notice = py::str("\n").attr("join")(held);
    held.attr("clear")();
    set_notice(notice, py::args());
}

void show_round_line(const py::object& label, const py::object& text) {
    const double left = notice_time_left(label);
    if (left <= 0) {
        show_round_line_alone(label, text);
        return;
    }
    py::setattr(label, kLineUnderNotice, text);
    label.attr("text") = notice_over(py::getattr(label, kHeldNotice), text);
    schedule_end(label, left);
}

}  // namespace quorv::quorvan
