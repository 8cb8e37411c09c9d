/*
 * Works out where the user's data belongs and remembers the answer in the module's _SAVEDIR. The
 * platform name selects one of three ways, and a home-based hidden folder stands in when the
 * Android variable or the desktop library gives nothing. File paths are built from the remembered
 * folder, so ensure_dir has to run before data_file_path.
 */
#include "savedata/data_dir.hpp"

#include "core/localfile/directories.hpp"
#include "toolkit/python_paths.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::savedata {

namespace {

using toolkit::fs_path;
using toolkit::raise_os_error;
using toolkit::unless_python_error;
using namespace pybind11::literals;

py::object own_module() { return py::module_::import(kModuleName); }
py::object path_type() { return py::module_::import("pathlib").attr("Path"); }

// os.environ.get(name): the variable's text or None.
py::object environment_value(const char* name) {
    return py::module_::import("os").attr("environ").attr("get")(name);
}

// HOME as a path; unset or empty gives the current directory.
py::object home_dir() {
    const py::object home = environment_value("HOME");
    return path_type()(py::bool_(home) ? home : py::str("."));
}

// The running Kivy app's own data folder; None without one, or after any error.
py::object running_app_dir() {
    return unless_python_error([] {
               const py::object app = py::module_::import("kivy.app").attr("App").attr("get_running_app")();
               // Without a running app, `app` is None, which lacks the attribute, so the default
               // None comes back and ios_dir uses the Library folder.
               const py::object dir = py::getattr(app, "user_data_dir", py::none());
               // An empty text is refused, because Path("") would mean the current directory.
               return py::isinstance<py::str>(dir) && py::len(dir) > 0 ? path_type()(dir) : py::none();
           })
        .value_or(py::none());
}

py::object ios_dir(const py::object& home, const py::str& lower_name) {
    py::object app_dir = running_app_dir();
    if (!app_dir.is_none()) return app_dir;
    return home.attr("joinpath")("Library", "Application Support", lower_name);
}

py::object android_dir(const py::object& default_dir, const py::str& hidden_name) {
    const py::object private_dir = environment_value("ANDROID_PRIVATE");
    // Unset and empty are treated alike: both give the folder under HOME.
    if (!py::bool_(private_dir)) return default_dir;
    return path_type()(private_dir) / hidden_name;
}

py::object desktop_dir(const py::object& default_dir, const py::object& app_name, const py::object& author) {
    // A missing platformdirs, or an error inside it, ends in the default folder instead of
    // reaching the caller.
    return unless_python_error([&] {
               const py::object user_data_dir = py::module_::import("platformdirs").attr("user_data_dir");
               return path_type()(user_data_dir(app_name, author, "version"_a = py::none(), "roaming"_a = false));
           })
        .value_or(default_dir);
}

}  // namespace

// With the name "Demo" and HOME=/home/u, the default is /home/u/.demo. On iOS without an app
// folder the result is /home/u/Library/Application Support/demo, and on Android it is .demo inside
// the private folder.
py::object user_base_dir(const py::object& app_name) {
    const py::object module = own_module();
    // Read from this module's attribute and not from sys, so setting the attribute changes the
    // branch taken.
    const auto platform = py::str(module.attr("platform")).cast<std::string>();
    const py::object author = module.attr("APP_AUTHOR");
    const py::object name = app_name.is_none() ? author : app_name;
    const py::str lower_name = name.attr("lower")();
    const py::str hidden_name = py::str(".") + lower_name;
    const py::object home = home_dir();
    const py::object default_dir = home / hidden_name;

    if (platform == "ios") return ios_dir(home, lower_name);
    if (platform == "android") return android_dir(default_dir, hidden_name);
    // The desktop lookup gets the name in its given case; only the folders built here use lower
    // case.
    return desktop_dir(default_dir, name, author);
}

py::object ensure_dir(const py::object& app_name) {
    const py::object module = own_module();
    py::object saved = module.attr("_SAVEDIR");
    // A remembered folder is returned without checking that it still exists.
    if (!saved.is_none()) return saved;
    saved = user_base_dir(app_name);
    // Remembered before the folder is made: a failed creation is not retried here.
    module.attr("_SAVEDIR") = saved;
    try {
        core::localfile::make_directories(fs_path(saved));
    } catch (const core::localfile::FileError& error) {
        // The C++ error is turned into a Python OSError, which callers can match; _SAVEDIR stays
        // set.
        raise_os_error(error);
    }
    return saved;
}

py::object data_file_path(const char* file_name) {
    const py::object saved = own_module().attr("_SAVEDIR");
    // The slash is Python's own path operator applied to the stored Path. Nothing is created or
    // checked, so the file may not exist yet.
    return saved / py::str(file_name);
}

}  // namespace quorv::savedata
