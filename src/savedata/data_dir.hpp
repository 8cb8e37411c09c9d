#pragma once
// The per-user data directory: chosen per platform, created and remembered by ensure_dir.
#include <pybind11/pybind11.h>

namespace quorv::savedata {

namespace py = pybind11;

inline constexpr const char* kModuleName = "QuorvCode.savedata";
inline constexpr const char* kAppAuthor = "Ostrelle";

// The directory for `app_name` (None: the maker's name) on the platform in the module's
// `platform`; a pathlib.Path. Creates nothing.
py::object user_base_dir(const py::object& app_name);

// The first call chooses the directory, stores it in _SAVEDIR, then creates it; later
// calls return _SAVEDIR whatever their argument.
py::object ensure_dir(const py::object& app_name);

// _SAVEDIR / file_name; TypeError while _SAVEDIR is None.
py::object data_file_path(const char* file_name);

}  // namespace quorv::savedata
