#pragma once
// The outcome of a sign-in on the active table's message line.
//
// The exchanges run on the UI thread (mobile redirects) or on a worker thread (desktop
// flows, the iOS callback). Off the UI thread the text goes through the posting helper, and
// on_login_success then runs on the calling thread, posting its own widget changes after it.
#include <pybind11/pybind11.h>

#include <functional>

namespace quorv::quorvan::signin {

namespace py = pybind11;

// Looks up the active screen's message label (GameScreen.game_app.root.message_label), the
// first step of every outcome; raises while no table screen exists.
void require_table_screen();

// True once a screen with a table widget is active.
bool table_screen_ready();

// Shows the text on the message line; a value that is not text is shown as its text form.
// The errors come from a server or a redirect: cut to what a notice may hold.
void show_text(const py::object& text);

// An error of a sign-in on the message line: the code of a sign-in already running in words
// of the game's language, any other as show_text shows it.
void show_error(const py::object& error);

// A server answer with an access token signs the user in ("Login successful.", then
// LOGGED_IN_METHOD "oauth", then on_login_success); any other answer shows "Login failed.".
void sign_in_with(const py::object& answer);

// A sign-in result handed to the server exchange: the label is looked up first; a result
// or an answer with "error" shows that value; any other answer goes to sign_in_with.
void exchange_and_show(const py::dict& callback_result, const std::function<py::object()>& exchange);

}  // namespace quorv::quorvan::signin
