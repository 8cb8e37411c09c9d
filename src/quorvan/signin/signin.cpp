#include "quorvan/signin/signin.hpp"

namespace quorv::quorvan::signin {

void register_signin(py::module_& m) {
    declare_oauth_callback_local_handler(m);
    declare_android_deep_link_intent(m);
    declare_mobile_oauth(m);
    declare_ios_mobile_oauth(m);
}

}  // namespace quorv::quorvan::signin
