/*
 * Cuts an absolute path under the _BASE global down to a relative pathlib path, so /a/b/c.png with
 * base /a gives b/c.png; anything else, even a non-path, returns untouched.
 */
#include "quorvan/asset_paths.hpp"

#include "quorvan/module_state.hpp"

namespace quorv::quorvan {

py::object asset_relative(const py::object& path) {
    if (!py::isinstance<py::str>(path) && !py::isinstance(path, import_name("pathlib", "PurePath"))) return path;
    py::object as_path = import_name("pathlib", "Path")(path);
    if (!as_path.attr("is_absolute")().cast<bool>()) return path;
    py::object base = global("_BASE");
    if (!as_path.attr("is_relative_to")(base).cast<bool>()) return path;
    return as_path.attr("relative_to")(base);
}

}  // namespace quorv::quorvan
