#pragma once
// Google and Apple sign-in: the loopback callback handler and the mobile redirect classes.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::signin {

namespace py = pybind11;

void register_signin(py::module_& m);

void declare_oauth_callback_local_handler(py::module_& m);  // oauth_callback_local_handler.cpp
void declare_android_deep_link_intent(py::module_& m);      // android_deep_link_intent.cpp
void declare_mobile_oauth(py::module_& m);                  // mobile_oauth.cpp
void declare_ios_mobile_oauth(py::module_& m);              // ios_mobile_oauth.cpp

}  // namespace quorv::quorvan::signin
