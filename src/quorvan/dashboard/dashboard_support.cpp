/*
 * Builds the popups and button rows of the dashboard's forms, and the Python callables that write
 * to the message line. A form wraps its content widget with form_popup first and then calls
 * add_form_buttons on the same content, because the second button needs the popup it closes.
 * Errors caught by a guarded handler and errors handed back by a request both end in
 * report_failure, which logs the detail and shows the player one fixed text.
 */
#include "quorvan/dashboard/dashboard_support.hpp"

#include "quorvan/dashboard/dashboard_texts.hpp"
#include "quorvan/message_line.hpp"
#include "quorvan/module_state.hpp"
#include "quorvan/popups/popup_frame.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan::dashboard {

py::object font_size() { return screen_attr("font_size"); }

double spacing(double factor) { return factor * popups::frame_spacing(); }

py::tuple share(double width, double height) { return py::make_tuple(width, height); }

void wrap_to_size(const py::object& label) {
    // The setter is a Kivy callback that copies a new size into text_size. It runs on changes
    // after the bind, not at the bind itself.
    py::dict binding;
    binding["size"] = label.attr("setter")("text_size");
    label.attr("bind")(**binding);
}

py::object form_popup(const Bilingual& title, const py::object& language, const py::object& content, double width,
                      double phone_height, double other_height, double center_y) {
    py::object popup = popups::frame_popup(in_language(title, language), content,
                                           popups::size_by_device(width, phone_height, other_height));
    popup.attr("pos_hint") = popups::centred(center_y);
    return popup;
}

void add_form_buttons(const py::object& content, const py::object& popup, const py::object& on_confirm,
                      const Bilingual& second_button, const py::object& language, double bar_height,
                      double bar_padding) {
    constexpr double kConfirmInterval = 2.0;
    py::object bar = global("BoxLayout")(py::arg("orientation") = "horizontal", py::arg("size_hint") = share(0.6, bar_height),
                                         py::arg("spacing") = spacing(), py::arg("padding") = bar_padding);
    bar.attr("pos_hint") = popups::centred();
    py::object confirm = popups::frame_button(in_language(text::kConfirm, language), 0.4);
    py::object other = popups::frame_button(in_language(second_button, language), 0.4);
    popups::bind_debounced(confirm, "on_release", on_confirm, kConfirmInterval);
    popups::close_on_release(other, popup);
    bar.attr("add_widget")(confirm);
    bar.attr("add_widget")(other);
    content.attr("add_widget")(bar);
}

void report_failure(const char* what, const py::object& language, const char* error) {
    log_handler_error(what, error);
    // This runs inside the catch blocks of guarded_action, so showing the text has a guard of its
    // own; the error is already logged by then.
    guarded("Showing the dashboard's failure", [&] { show_message(in_language(text::kActionFailed, language)); });
}

namespace {

void report_request_failure(const py::str& what, const py::object& language, const py::object& error) {
    report_failure(what.cast<std::string>().c_str(), language, py::str(error).cast<std::string>().c_str());
}

void set_line(const py::str& text, const py::object& /*outcome*/) { show_message(text); }

}  // namespace

py::object line_setter(const py::str& text) {
    // The text fills the first argument, so whatever the caller passes lands in the ignored
    // outcome.
    return toolkit::bind_partial(py::cpp_function(&set_line, py::name("set_message_line")), text);
}

// None fills the outcome as well, which leaves the caller nothing to supply.
py::object line_clearer() { return toolkit::bind_partial(line_setter(py::str("")), py::none()); }

py::object failure_reporter(const char* what, const py::object& language) {
    py::cpp_function report(&report_request_failure, py::name("report_request_failure"));
    // The error is the one argument left open. py::str copies the characters, so the callable does
    // not depend on the pointer it was made from.
    return toolkit::bind_partial(report, py::str(what), language);
}

}  // namespace quorv::quorvan::dashboard
