/*
 * Runs the define functions of the account area on one shared module object.
 */
#include "quorvan/accounts/accounts.hpp"

namespace quorv::quorvan::accounts {

void register_accounts(py::module_& m) {
    define_outcomes(m);
    define_verify_code_popup(m);
    define_login_popup(m);
    define_password_reset_setting(m);
}

}  // namespace quorv::quorvan::accounts
