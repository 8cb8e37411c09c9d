#pragma once
// Fixed names of the asset lookup, and the module it keeps its state in.
#include <pybind11/pybind11.h>

#include <array>

namespace quorv::resfinder {

namespace py = pybind11;

inline constexpr const char* kModuleName = "QuorvCode.resfinder";
inline constexpr const char* kPackageName = "QuorvCode";
inline constexpr const char* kDefaultAppName = "ostrelle";
// Fixed folder names of the bundles this program ships in.
inline constexpr const char* kInternal = "_internal";
inline constexpr const char* kIosPython = "python3.11";

// The folders that mark an asset base directory, tested in this order.
inline constexpr std::array<const char*, 7> kAssetFolders = {"fonts", "images", "cards", "avatars",
                                                              "bgmusic", "sound", "locales"};

// QuorvCode.resfinder, whose attributes (_BASE, APP_NAME, ...) are read at each call.
inline py::object own_module() { return py::module_::import(kModuleName); }

// Compared as Python text: path components may hold undecodable bytes as surrogates.
inline bool text_equals(const py::handle& text, const char* expected) { return py::str(expected).equal(text); }

// path.name == name
inline bool name_is(const py::handle& path, const char* name) { return text_equals(path.attr("name"), name); }

inline py::object path_type() { return py::module_::import("pathlib").attr("Path"); }

}  // namespace quorv::resfinder
