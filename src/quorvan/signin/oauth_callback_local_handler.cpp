// OAuth_Callback_Local_Handler: serves the desktop sign-in redirect on a loopback port. The
// state of a sign-in flow is class-level: one flow at a time for the whole process.
#include "quorvan/module_state.hpp"
#include "quorvan/signin/signin.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::signin {

void declare_oauth_callback_local_handler(py::module_&) {
    toolkit::ClassBuilder builder("OAuth_Callback_Local_Handler", kModuleName,
                                  {import_name("http.server", "BaseHTTPRequestHandler")});
    builder.attribute("flow_lock", import_name("threading", "Lock")())
        .attribute("flow_active", py::bool_(false))
        .attribute("mode", py::str("code"))
        .attribute("state_expected", py::none())
        .attribute("auth_code", py::none())
        .attribute("result", py::none())
        .attribute("auth_error", py::none());
    // Members: begin_flow and end_flow (class methods), do_GET, _reply_ok, _reply_bad, log_message.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::signin
