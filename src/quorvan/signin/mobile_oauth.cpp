// MobileOAuth: the browser sign-ins on Android and iOS and their redirects.
#include "quorvan/module_state.hpp"
#include "quorvan/signin/signin.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::signin {

void declare_mobile_oauth(py::module_&) {
    toolkit::ClassBuilder builder("MobileOAuth", kModuleName, {toolkit::object_type()});
    // Members: constructor (backend_base), start_google_login_mobile, start_apple_login_mobile,
    // handle_redirect_url, _handle_google_redirect, _handle_apple_redirect.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::signin
