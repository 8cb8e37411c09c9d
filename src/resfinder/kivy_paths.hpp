#pragma once
#include <pybind11/pybind11.h>

namespace quorv::resfinder {

namespace py = pybind11;

// Sets APP_NAME (lower case) when app_name is given, then adds _BASE, its sub-folders,
// the frozen-bundle folders, the executable's folder and extra_paths to Kivy's resource
// search path. Returns at once when Kivy's resource_add_path is unavailable.
void init_kivy_resources(const py::object& module, const py::object& app_name, const py::object& extra_paths);

}  // namespace quorv::resfinder
