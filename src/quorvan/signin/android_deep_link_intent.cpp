// AndroidDeepLinkIntent: receives the links of the app's URL scheme `quorvan` on Android.
#include "quorvan/module_state.hpp"
#include "quorvan/signin/signin.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::signin {

void declare_android_deep_link_intent(py::module_&) {
    toolkit::ClassBuilder builder("AndroidDeepLinkIntent", kModuleName, {toolkit::object_type()});
    // Members: constructor (on_url, allowed_schemes=None, allowed_hosts=None, debug=False), bind,
    // _dispatch, _extract_url_from_intent, _passes_allowlist.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::signin
