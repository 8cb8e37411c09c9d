#pragma once
// The module global `platform`, read at each use: "android" and "ios" pick the mobile back
// ends, anything else is a desktop system.
#include <pybind11/pybind11.h>

namespace quorv::tokenstore {

namespace py = pybind11;

enum class Platform { Android, Ios, Desktop };

Platform current_platform();

// The module globals `android_storage` and `ios_kc`.
py::object android_storage();
py::object ios_keychain();

}  // namespace quorv::tokenstore
