// IOSMobileOAuth: the native Apple sign-in on iOS. The native side calls back the class,
// which forwards to the instance whose sign-in is in progress.
#include "quorvan/module_state.hpp"
#include "quorvan/signin/signin.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::signin {

void declare_ios_mobile_oauth(py::module_&) {
    toolkit::ClassBuilder builder("IOSMobileOAuth", kModuleName, {toolkit::object_type()});
    builder.attribute("_active_instance", py::none());
    // Members: constructor (api_client=None, language="en", install_id=None), start_apple_login_ios,
    // on_apple_signin_success and on_apple_signin_error (class methods), handle_success,
    // handle_error, _finish.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::signin
