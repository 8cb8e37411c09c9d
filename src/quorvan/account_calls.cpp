#include "quorvan/account_calls.hpp"

#include "quorvan/app/refused_profile_fields.hpp"
#include "quorvan/module_state.hpp"
#include "toolkit/callbacks.hpp"

namespace quorv::quorvan {

namespace {

// On the worker: the module's function of that name, read now (tests and other areas rebind it).
py::object call_module_function(const py::str& name, const py::args& args, const py::kwargs& kwargs) {
    return global(name.cast<std::string>().c_str())(*args, **kwargs);
}

py::object module_function_call(const char* name) {
    return toolkit::bind_partial(py::cpp_function(&call_module_function, py::name("call_module_function")), py::str(name));
}

// The fields the settings refused at the last profile sync stay as the server has them.
void write_profile(const py::kwargs& fields) { app::send_profile_fields(global("api_client"), fields); }

}  // namespace

py::object account_lane() { return global("api_client"); }

void on_account_lane(const char* name, const py::object& call, const toolkit::Delivery& delivery,
                     const toolkit::CallScope& scope) {
    toolkit::call_in_background(name, call, delivery, account_lane(), scope);
}

void sign_out_in_background(const py::object& instance, bool account_deleted, const py::object& then) {
    py::kwargs keywords;  // the keyword only for a deleted account, as the sign-out is called elsewhere
    if (account_deleted) keywords["account_deleted"] = true;
    on_account_lane("The sign-out",
                    toolkit::bind_partial(module_function_call("on_logout_success"), instance, **keywords), {then},
                    {py::none(), false});
}

void complete_sign_in_in_background(const py::object& reply, const py::object& then) {
    on_account_lane("The sign-in", toolkit::bind_partial(module_function_call("on_login_success"), reply), {then},
                    {py::none(), false});
}

void write_profile_in_background(const py::kwargs& fields) {
    on_account_lane("The profile update",
                    toolkit::bind_partial(py::cpp_function(&write_profile, py::name("write_profile")), **fields));
}

}  // namespace quorv::quorvan
