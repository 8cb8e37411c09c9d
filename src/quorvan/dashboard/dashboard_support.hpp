#pragma once
// What the dashboard's files share: sizes, label wrapping and the guard of its handlers.
#include <pybind11/pybind11.h>

#include <utility>

#include "quorvan/handler_guard.hpp"
#include "quorvan/texts.hpp"

namespace quorv::quorvan::dashboard {

namespace py = pybind11;

// GameScreen.font_size, read now.
py::object font_size();

// dp(factor * SPACING_SIZE * GameScreen.scale).
double spacing(double factor = 1.0);

// (w, h) as a size hint.
py::tuple share(double width, double height);

// A widget's `text_size` follows its `size`.
void wrap_to_size(const py::object& label);

// A dashboard form's popup in the window's colours: `width` wide, `phone_height` or
// `other_height` high by the device, its centre at `center_y` of the window.
py::object form_popup(const Bilingual& title, const py::object& language, const py::object& content, double width,
                      double phone_height, double other_height, double center_y);

// The button row at the foot of a dashboard form: Confirm, which runs `on_confirm(button)` at
// most once in 2 s, and a second button that closes `popup`. `bar_height` and `bar_padding`
// are the row's height share and inner margin.
void add_form_buttons(const py::object& content, const py::object& popup, const py::object& on_confirm,
                      const Bilingual& second_button, const py::object& language, double bar_height,
                      double bar_padding);

// The failure line of a dashboard handler that raised.
void report_failure(const char* what, const py::object& language, const char* error);

// The same for a request that raised on its worker: a handler taking the error.
py::object failure_reporter(const char* what, const py::object& language);

// A handler that puts `text` on the message line, whatever it is handed (the outcome of a call).
py::object line_setter(const py::str& text);

// A handler taking nothing that clears the message line (a loading line given up).
py::object line_clearer();

// Runs a handler of the dashboard: an error is logged and replaces the message line with the
// failure text, so a loading line is never left standing and the application goes on.
template <typename Work>
void guarded_action(const char* what, const py::object& language, Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (py::error_already_set& error) {
        if (!error.matches(PyExc_Exception)) throw;
        report_failure(what, language, error.what());
    } catch (const std::exception& error) {
        report_failure(what, language, error.what());
    }
}

}  // namespace quorv::quorvan::dashboard
