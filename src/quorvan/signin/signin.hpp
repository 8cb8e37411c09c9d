#pragma once
// Google and Apple sign-in: the desktop loopback flows, the mobile redirect classes, the
// deep-link routing and the exchanges with the game server.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::signin {

namespace py = pybind11;

void register_signin(py::module_& m);

void declare_oauth_callback_local_handler(py::module_& m);  // oauth_callback_local_handler.cpp
void define_desktop_google(py::module_& m);                 // desktop_google.cpp
void declare_android_deep_link_intent(py::module_& m);      // android_deep_link_intent.cpp
void declare_mobile_oauth(py::module_& m);                  // mobile_oauth.cpp
void define_deep_links(py::module_& m);                     // deep_links.cpp
void define_google_entry(py::module_& m);                   // deep_links.cpp
void declare_ios_mobile_oauth(py::module_& m);              // ios_mobile_oauth.cpp
void define_apple_signin(py::module_& m);                   // apple_signin.cpp

}  // namespace quorv::quorvan::signin
