/*
 * Finds the file behind an asset name by trying places in a fixed order and returning the first
 * that exists. Kivy is asked with the caller's own text, while the folder tests use the normalized
 * name. When all fail, the error carries the two main paths and a folder listing, to show what was
 * really installed.
 */
#include "resfinder/lookup.hpp"

#include "resfinder/asset_names.hpp"
#include "resfinder/names.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::resfinder {

namespace {

py::object base_dir(const py::object& module) { return path_type()(module.attr("_BASE")); }

bool exists(const py::handle& path) { return path.attr("exists")().cast<bool>(); }

// The argument as Kivy is asked with it: its own text.
py::object lookup_text(const py::object& relpath) {
    // str() of bytes would give their "b'...'" form, so they are decoded instead. The copy to
    // bytes is there because os.fsdecode does not take a bytearray.
    if (py::isinstance<py::bytes>(relpath) || py::isinstance<py::bytearray>(relpath))
        return py::module_::import("os").attr("fsdecode")(py::bytes(relpath));
    return py::str(relpath);
}

std::optional<py::object> in_ios_site_packages(const py::object& relative) {
    const py::object sys = py::module_::import("sys");
    if (!text_equals(sys.attr("platform"), "ios")) return std::nullopt;
    for (const py::handle entry : py::list(sys.attr("path"))) {
        const py::object folder = path_type()(py::str(entry));
        if (!name_is(folder, "site-packages")) continue;
        py::object candidate = folder.attr("joinpath")(kPackageName, relative).attr("resolve")();
        if (exists(candidate)) return candidate;
    }
    return std::nullopt;
}

// Sorted entry names of `folder` joined by ", ", or "<unreadable>".
py::str listing_of(const py::object& folder) {
    // This runs while an error message is being built: a missing or forbidden folder must not
    // replace the not-found error with its own.
    auto names = toolkit::unless_python_error([&] {
        py::list found;
        for (const py::handle entry : folder.attr("iterdir")()) found.append(entry.attr("name"));
        found.attr("sort")();
        return py::str(", ").attr("join")(found);
    });
    return names ? py::str(*names) : py::str("<unreadable>");
}

[[noreturn]] void raise_not_found(const py::object& expected, const py::object& also_tried) {
    const py::object folder = expected.attr("parent");
    // The message is formatted by Python, so paths with lone surrogates pass through without a
    // conversion to UTF-8, which would fail on them.
    const py::str message = py::str("Asset not found: {}\nAlso tried: {}\nDirectory contents of {}:\n{}")
                                .format(expected, also_tried, folder, listing_of(folder));
    PyErr_SetObject(PyExc_FileNotFoundError, message.ptr());
    // The exception object takes over the Python error set just above, so the two statements
    // belong together in this order.
    throw py::error_already_set();
}

}  // namespace

py::object must_find(const py::object& module, const py::object& relpath) {
    if (is_web_address(relpath)) return relpath;
    const py::object relative = path_type()(normalize(module, relpath));
    if (relative.attr("is_absolute")().cast<bool>() && exists(relative)) return py::str(relative);

    // The function is read from the module at each call, so a replacement assigned to that
    // attribute takes effect. None or empty text means not found, and the search goes on.
    py::object found = module.attr("resource_find")(lookup_text(relpath));
    if (py::bool_(found)) return found;

    const py::object base = base_dir(module);
    const py::object in_base = base.attr("joinpath")(relative).attr("resolve")();
    if (exists(in_base)) return py::str(in_base);
    // This serves names that include the package folder. With _BASE at /opt/QuorvCode,
    // "QuorvCode/images/a.png" is missing under _BASE but becomes /opt/QuorvCode/images/a.png
    // here.
    const py::object beside_base = base.attr("parent").attr("joinpath")(relative).attr("resolve")();
    if (exists(beside_base)) return py::str(beside_base);
    if (auto installed = in_ios_site_packages(relative)) return py::str(*installed);

    raise_not_found(in_base, beside_base);
}

// Existence is not checked, so the result can name a file yet to be made. No parts give _BASE
// itself, and an absolute part replaces it, as pathlib does.
py::object join(const py::object& module, const py::args& parts) {
    return base_dir(module).attr("joinpath")(*parts).attr("resolve")();
}

}  // namespace quorv::resfinder
