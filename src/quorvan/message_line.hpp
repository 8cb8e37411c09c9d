#pragma once
// The table's one-line message, `message_label` of GameScreen.game_app.root.
#include <pybind11/pybind11.h>

namespace quorv::quorvan {

namespace py = pybind11;

// The table widget of the screen shown now, or None before the first table screen exists.
py::object table_widget();

// Sets the message line's text; nothing while no table screen exists. From another thread
// the change is posted to the UI thread, so posts keep their order. The text is a notice: for
// kNoticeSeconds the single-player round's own lines (round::show_message) do not replace it;
// an empty text is none.
void show_message(const py::object& text);

// As long as the round leaves its own notices to be read (its pauses after one).
inline constexpr double kNoticeSeconds = 2.0;

// Clock seconds before the notice on the message line `label` may give way to the round's
// lines; 0 when it may now. UI thread.
double notice_time_left(const py::object& label);

}  // namespace quorv::quorvan
