/*
 * Turns an asset argument of several kinds into one slash-separated text that can be joined to a
 * folder. A web address passes through untouched. Other values are first decoded to text, then
 * cleaned of backslashes and repeated slashes, and an absolute path is finally cut down to what
 * follows the package folder.
 */
#include "resfinder/asset_names.hpp"

#include "resfinder/names.hpp"

namespace quorv::resfinder {

namespace {

std::string type_name(const py::handle& value) {
    return py::str(py::type::handle_of(value).attr("__name__")).cast<std::string>();
}

py::object file_system_text(const py::handle& path) {
    if (py::isinstance<py::str>(path)) return py::reinterpret_borrow<py::object>(path);
    const py::object os = py::module_::import("os");
    py::object text = py::reinterpret_borrow<py::object>(path);
    if (!py::isinstance<py::bytes>(path) && !py::isinstance<py::bytearray>(path)) {
        if (!py::isinstance(path, os.attr("PathLike")))
            throw py::type_error("expected str, bytes, bytearray or os.PathLike object, not " + type_name(path));
        text = os.attr("fspath")(path);
        if (py::isinstance<py::str>(text)) return text;
    }
    return text.attr("decode")("utf-8", "surrogateescape");
}

}  // namespace

bool is_web_address(const py::handle& value) {
    return py::isinstance<py::str>(value) && value.attr("startswith")("http").cast<bool>();
}

py::str to_posix_str(const py::handle& path) {
    const py::object slashed = file_system_text(path).attr("replace")("\\", "/");
    const py::object collapsed = py::module_::import("re").attr("sub")("/{2,}", "/", slashed);
    return collapsed.attr("strip")();
}

py::str normalize(const py::object& module, const py::handle& rel_or_abs) {
    if (is_web_address(rel_or_abs)) return py::reinterpret_borrow<py::str>(rel_or_abs);
    const py::str text = to_posix_str(rel_or_abs);
    // The backslashes are slashes by now, so "C:\x" is tested as "C:/x".
    const bool absolute = text.attr("startswith")("/").cast<bool>() ||
                          !module.attr("WIN_DRIVE_RE").attr("match")(text).is_none();
    if (absolute) {
        const py::list parts = text.attr("split")("/");
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (!text_equals(parts[i], kPackageName)) continue;
            // "/opt/QuorvCode/images/a.png" gives "images/a.png". A path ending at the package
            // folder gives empty text.
            const py::object after = parts[py::slice(static_cast<py::ssize_t>(i + 1), static_cast<py::ssize_t>(parts.size()), 1)];
            return py::str("/").attr("join")(after).attr("lstrip")("/");
        }
    }
    return text.attr("lstrip")("/");
}

}  // namespace quorv::resfinder
