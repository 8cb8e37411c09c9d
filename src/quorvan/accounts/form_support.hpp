#pragma once
// Small pieces the account dialogs share: reading the form, showing replies, and doing
// widget work on the UI thread.
#include <pybind11/pybind11.h>

#include <string>

#include "quorvan/texts.hpp"

namespace quorv::quorvan::accounts {

namespace py = pybind11;

// Python's truth value of `value`.
bool truthy(const py::handle& value);

// The widget's text with white space stripped at both ends (Python's str.strip).
py::str stripped_text(const py::handle& widget);

// The e-mail and password checks of the forms, on stripped texts.
bool plausible_email(const py::str& email);
bool long_enough_password(const py::str& password);

// Opens the verification code dialog for `email` (activation mode after a registration).
void open_code_dialog(const py::object& instance, const py::object& email, bool activation);

// A reply's "message" or "error" as the form shows it: text as it is, records and lists as
// JSON with their characters unescaped, nothing (None) as the empty text, anything else by
// str(); cut to what a notice may hold.
py::str reply_text(const py::handle& value);

// record[key], or the empty text when the record lacks it.
py::object reply_field(const py::handle& record, const char* key);

// The row's text in `language` ("CHN" or anything else), for texts fixed when a dialog opened.
py::str in_language(const Bilingual& text, const py::handle& language);

// Runs step(*args) now on the UI thread; from any other thread it is posted there, so steps
// posted by one thread keep their order. An error inside the step is logged as `what`.
void on_ui(const char* what, const py::cpp_function& step, const py::tuple& args);

// A dialog's request to the server: call() on a worker, on the dialog's popup's lane, then
// on_answer(answer) on the UI thread. One request at a time per dialog `state` (a press while
// one is on its way sends nothing); a dialog closed meanwhile takes no answer.
void send_from_dialog(const char* name, const py::object& state, const py::object& popup, const py::object& call,
                      const py::object& on_answer);

// A dialog's sign-in request (the password or the mailed code), sent as send_from_dialog does
// but on the account's worker, after a sign-out still on its way. The server client stores the
// tokens of an accepted sign-in; the request puts the token store back as it was, and only the
// sign-in's completion stores them, so a dialog closed meanwhile leaves the game signed out.
void sign_in_from_dialog(const char* name, const py::object& state, const py::object& popup, const py::object& call,
                         const py::object& on_answer);

// The sign-in the server accepted (`reply` holds the tokens), completed on the account's worker
// (on_login_success); then `popup` closes.
void complete_sign_in_then_close(const py::object& reply, const py::object& popup);

}  // namespace quorv::quorvan::accounts
