/*
 * Adds Google and Apple sign-in to the Python module by handing it to each part's registration
 * function in turn.
 */
#include "quorvan/signin/signin.hpp"

namespace quorv::quorvan::signin {

void register_signin(py::module_& m) {
    declare_oauth_callback_local_handler(m);
    define_desktop_google(m);
    declare_android_deep_link_intent(m);
    declare_mobile_oauth(m);
    define_deep_links(m);
    define_google_entry(m);
    declare_ios_mobile_oauth(m);
    define_apple_signin(m);
}

}  // namespace quorv::quorvan::signin
