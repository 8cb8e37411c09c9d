#pragma once
// The account dialogs, and what changes when a player signs in or out.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::accounts {

namespace py = pybind11;

void register_accounts(py::module_& m);

void define_outcomes(py::module_& m);           // outcomes.cpp: on_login_success, on_logout_success

void define_verify_code_popup(py::module_& m);  // verify_code_popup.cpp
void define_login_popup(py::module_& m);        // login_popup.cpp
void define_password_reset_setting(py::module_& m);  // password_reset.cpp: _PASSWORD_RESET_TIMEOUT

// The handlers of the sign-in form, each bound to one dialog state (login_popup.cpp makes it).
// The e-mail handlers also store their request steps in the state (start_login, start_register).
py::object on_login_handler(const py::object& state);         // email_forms.cpp
py::object on_register_handler(const py::object& state);      // email_forms.cpp
py::object on_code_login_handler(const py::object& state);    // code_login.cpp
py::object on_forgot_handler(const py::object& state);        // password_reset.cpp
py::object on_google_login_handler(const py::object& state);  // provider_starters.cpp
py::object on_apple_login_handler(const py::object& state);   // provider_starters.cpp
py::object open_how_handler(const py::object& state);         // web_links.cpp
py::object open_terms_handler(const py::object& state);       // web_links.cpp
py::object open_delete_handler(const py::object& state);      // web_links.cpp

}  // namespace quorv::quorvan::accounts
