/*
 * Registers the asset folders with Kivy, so that its own lookup by bare name can find them. The
 * folders derive from _BASE as chosen earlier; a new APP_NAME does not cause that choice to be
 * made again.
 */
#include "resfinder/kivy_paths.hpp"

#include "resfinder/names.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::resfinder {

void init_kivy_resources(const py::object& module, const py::object& app_name, const py::object& extra_paths) {
    // This comes before Kivy is asked for, so the name is kept even when the function then returns
    // early. None or empty text leaves APP_NAME alone.
    if (py::bool_(app_name)) module.attr("APP_NAME") = app_name.attr("lower")();
    const auto add_path = toolkit::unless_python_error(
        [] { return py::module_::import("kivy.resources").attr("resource_add_path"); });
    if (!add_path) return;
    // Path objects and plain text both end up as text before Kivy gets them.
    const auto add = [&](const py::handle& folder) { (*add_path)(py::str(folder)); };

    const py::object base = path_type()(module.attr("_BASE"));
    add(base);
    for (const py::handle name : module.attr("_SUBDIRS")) add(base.attr("joinpath")(name));

    const py::object sys = py::module_::import("sys");
    const py::object meipass = py::getattr(sys, "_MEIPASS", py::none());
    if (py::bool_(meipass)) {
        add(meipass);
        const py::object bundle = path_type()(meipass);
        add(bundle.attr("joinpath")(kInternal));
        add(bundle.attr("joinpath")(kInternal, kPackageName));
    }
    add(path_type()(sys.attr("executable")).attr("resolve")().attr("parent"));
    if (py::bool_(extra_paths)) {
        for (const py::handle extra : extra_paths) add(path_type()(extra));
    }
}

}  // namespace quorv::resfinder
