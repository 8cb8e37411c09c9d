/*
 * Binds the asset lookup to Python and sets up the module attributes that serve as its shared
 * state. Most of the bound functions fetch the module anew and read those attributes when called,
 * so a value changed from Python counts from the next call. The base directory is chosen last,
 * once the attributes it depends on are there.
 */
#include <pybind11/pybind11.h>

#include "resfinder/asset_names.hpp"
#include "resfinder/base_dir.hpp"
#include "resfinder/kivy_paths.hpp"
#include "resfinder/lookup.hpp"
#include "resfinder/names.hpp"

namespace py = pybind11;
namespace rf = quorv::resfinder;

PYBIND11_MODULE(resfinder, m) {
    m.doc() = "Finding the read-only assets wherever the program is installed.";
    // Loading needs Kivy: if this import fails, so does the loading of this module.
    m.attr("resource_find") = py::module_::import("kivy.resources").attr("resource_find");

    m.attr("PACKAGE_NAME") = rf::kPackageName;
    m.attr("APP_NAME") = rf::kDefaultAppName;
    // The list comes to ten names: the package folder, the seven asset folders, then "data" and
    // "logs". The last two are left out of kAssetFolders, so they do not mark a base directory.
    py::list subdirs;
    subdirs.append(rf::kPackageName);
    for (const char* folder : rf::kAssetFolders) subdirs.append(folder);
    for (const char* folder : {"data", "logs"}) subdirs.append(folder);
    m.attr("_SUBDIRS") = subdirs;
    const py::object compile = py::module_::import("re").attr("compile");
    m.attr("MOUNT_RE") = compile(R"(^/tmp/\.mount_[^/]+)");
    // A separator is required after the colon: "C:/a" and "C:\a" match, "C:a" does not.
    m.attr("WIN_DRIVE_RE") = compile(R"(^[A-Za-z]:[\\/])");
    const py::object builtins = py::module_::import("builtins");
    m.attr("Path_Like") = py::module_::import("typing").attr("Union")[py::make_tuple(
        builtins.attr("str"), py::module_::import("os").attr("PathLike"), builtins.attr("bytes"),
        builtins.attr("bytearray"))];

    m.def("_candidates", [] { return rf::candidates(rf::own_module()); },
          "The ordered candidate base directories.");
    m.def("get_base_dir", [] { return rf::get_base_dir(rf::own_module()); },
          "The asset base directory chosen among the candidates.");
    m.def("join", [](const py::args& parts) { return rf::join(rf::own_module(), parts); },
          "_BASE joined with the parts, resolved.");
    // Bound directly, since it uses no module attribute.
    m.def("_to_posix_str", &rf::to_posix_str, py::arg("p"));
    m.def("_normalize", [](const py::object& rel_or_abs) { return rf::normalize(rf::own_module(), rel_or_abs); },
          py::arg("rel_or_abs"));
    m.def("must_find", [](const py::object& relpath) { return rf::must_find(rf::own_module(), relpath); },
          py::arg("relpath"), "The full path of an existing asset; FileNotFoundError otherwise.");
    m.def("init_kivy_resources",
          [](const py::object& app_name, const py::object& extra_paths) {
              rf::init_kivy_resources(rf::own_module(), app_name, extra_paths);
          },
          py::arg("app_name") = py::none(), py::arg("extra_paths") = py::none(),
          "Set APP_NAME and add the asset folders to Kivy's resource search path.");

    // The module is passed in as m, because own_module() would import by name a module that is
    // still loading. APP_NAME must already be set, as the AppImage candidates read it.
    m.attr("_BASE") = rf::get_base_dir(m);
}
