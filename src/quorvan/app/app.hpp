#pragma once
// The application: its splash screen and class, the session check with the profile sync,
// opening web pages, and the sign-in objects made at start-up.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::app {

namespace py = pybind11;

// In the order module.cpp calls them.
void define_profile_sync(py::module_& m);   // profile_sync.cpp: update_local_params, update_local_records
void define_session_check(py::module_& m);  // session_check.cpp: check_user_info
void define_web_pages(py::module_& m);      // web_pages.cpp: open_urls, clean_env_for_external_gui
void wire_signin(py::module_& m);           // signin_wiring.cpp: endpoints and the mobile redirect objects
void register_splash(py::module_& m);       // splash_screen.cpp, before the table screens
void register_app(py::module_& m);          // tablora_app.cpp, after them

// The start's step in place of check_user_info when the server is out of reach (session_check.cpp).
void start_without_the_server(const py::object& token_manager);

}  // namespace quorv::quorvan::app
