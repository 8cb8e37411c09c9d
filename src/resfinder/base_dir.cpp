/*
 * Lists the folders where the assets may lie and picks one of them. The candidates are gathered in
 * order of preference, without asking whether they exist. The choice then walks them twice, first
 * for the package folder and then for loose asset folders, and falls back on the module's own
 * folder. Order is the ranking, so moving a group can change which installation wins.
 */
#include "resfinder/base_dir.hpp"

#include "resfinder/names.hpp"
#include "toolkit/python_errors.hpp"

namespace quorv::resfinder {

namespace {

// Keeps the first occurrence of each path, in order.
class CandidateList {
public:
    template <typename... Parts>
    void add(const py::object& base, Parts... parts) {
        // Without parts, joinpath gives the base itself, which is how a bare folder is added.
        py::object path = base.attr("joinpath")(parts...);
        // Paths are compared as written, without touching the disk, so two names of one folder
        // that differ by a link both stay.
        if (seen_.contains(path)) return;
        seen_.add(path);
        list_.append(std::move(path));
    }
    [[nodiscard]] py::list list() const { return list_; }

private:
    py::list list_;
    py::set seen_;
};

bool is_dir(const py::handle& path) { return path.attr("is_dir")().cast<bool>(); }

py::object module_folder(const py::object& module) {
    return path_type()(module.attr("__file__")).attr("resolve")().attr("parent");
}

// For /opt/app this adds /opt/app/_internal/QuorvCode, /opt/app/_internal, /opt/app/QuorvCode and
// /opt/app, in that order.
void add_bundle_group(CandidateList& list, const py::object& bundle) {
    list.add(bundle, kInternal, kPackageName);
    list.add(bundle, kInternal);
    list.add(bundle, kPackageName);
    list.add(bundle);
}

void add_frozen_bundle(CandidateList& list, const py::object& sys) {
    // PyInstaller sets _MEIPASS in a frozen program; a plain interpreter has no such attribute,
    // hence the default.
    const py::object meipass = py::getattr(sys, "_MEIPASS", py::none());
    if (py::bool_(meipass)) add_bundle_group(list, path_type()(meipass));
}

void add_macos_bundle(CandidateList& list, const py::object& exe_dir) {
    const py::tuple parts = exe_dir.attr("parts");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!text_equals(parts[i], "MacOS")) continue;
        // The slice keeps the MacOS component: for /Applications/X.app/Contents/MacOS, `contents`
        // is that whole path and `resources` is /Applications/X.app/Contents/Resources. Without a
        // MacOS component nothing is added.
        const py::tuple up_to_macos = parts[py::slice(0, static_cast<py::ssize_t>(i + 1), 1)];
        const py::object contents = path_type()(*up_to_macos);
        const py::object resources = contents.attr("parent").attr("joinpath")("Resources");
        list.add(contents, kInternal, kPackageName);
        list.add(contents, kInternal);
        list.add(contents, kPackageName);
        list.add(resources, kPackageName);
        list.add(resources, kInternal, kPackageName);
        list.add(resources, kInternal);
        list.add(resources);
        return;
    }
}

void add_ios_site_packages(CandidateList& list, const py::object& sys, const py::object& exe_dir) {
    for (const py::handle entry : py::list(sys.attr("path"))) {
        // An entry of sys.path that pathlib rejects is skipped, so one odd entry does not end the
        // search.
        const auto path = toolkit::unless_python_error([&] { return path_type()(entry); });
        if (!path) continue;
        if (name_is(*path, "site-packages")) {
            list.add(*path, kPackageName);
            list.add(*path);
        } else if (name_is(*path, kPackageName)) {
            list.add(*path);
        }
    }
    // These fixed places are added even when sys.path lacks them; the list drops them if the loop
    // already found them.
    list.add(exe_dir, "lib", kIosPython, "site-packages", kPackageName);
    list.add(exe_dir, "lib", kIosPython, "site-packages");
}

void add_appimage(CandidateList& list, const py::object& module) {
    const py::object appimage = py::module_::import("os").attr("environ").attr("get")("APPIMAGE");
    if (!py::bool_(appimage)) return;
    const py::object mount = path_type()(appimage).attr("resolve")().attr("parent");
    // APP_NAME is read as it stands at the call: the default while the module loads, perhaps
    // another name after init_kivy_resources.
    const py::object install = mount.attr("joinpath")("usr", "lib", module.attr("APP_NAME"));
    list.add(install, kInternal, kPackageName);
    list.add(install, kInternal);
    list.add(install);
    list.add(mount);
}


}  // namespace

py::list candidates(const py::object& module) {
    const py::object sys = py::module_::import("sys");
    const py::object exe_dir = path_type()(sys.attr("executable")).attr("resolve")().attr("parent");
    CandidateList list;
    add_frozen_bundle(list, sys);
    add_bundle_group(list, exe_dir);
    add_macos_bundle(list, exe_dir);
    if (text_equals(sys.attr("platform"), "ios")) add_ios_site_packages(list, sys, exe_dir);
    const py::object own_folder = module_folder(module);
    list.add(own_folder);
    list.add(own_folder, kPackageName);
    list.add(path_type().attr("cwd")());
    add_appimage(list, module);
    return list.list();
}

// The package folder is looked for in all candidates before any asset folder counts. A late
// candidate holding QuorvCode therefore beats an earlier one that merely holds "fonts".
py::object get_base_dir(const py::object& module) {
    for (const py::handle candidate : candidates(module)) {
        const py::object package = candidate.attr("joinpath")(kPackageName);
        if (is_dir(package)) return package.attr("resolve")();
        if (name_is(candidate, kPackageName) && is_dir(candidate)) return candidate.attr("resolve")();
    }
    for (const py::handle candidate : candidates(module)) {
        for (const char* asset_folder : kAssetFolders) {
            if (candidate.attr("joinpath")(asset_folder).attr("exists")().cast<bool>())
                return candidate.attr("resolve")();
        }
    }
    return module_folder(module);
}

}  // namespace quorv::resfinder
