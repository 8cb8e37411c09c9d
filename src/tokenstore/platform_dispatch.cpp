/*
 * Looks up the platform name and the two mobile back ends as module globals at each call and keeps
 * no copy, so a global replaced at run time counts from the next call.
 */
#include "tokenstore/platform_dispatch.hpp"

#include "tokenstore/module_names.hpp"
#include "toolkit/module_state.hpp"

namespace quorv::tokenstore {

Platform current_platform() {
    const py::object name = toolkit::module_global(kModuleName, "platform");
    if (name.equal(py::str("android"))) return Platform::Android;
    if (name.equal(py::str("ios"))) return Platform::Ios;
    return Platform::Desktop;
}

py::object android_storage() { return toolkit::module_global(kModuleName, "android_storage"); }

py::object ios_keychain() { return toolkit::module_global(kModuleName, "ios_kc"); }

}  // namespace quorv::tokenstore
