#pragma once
// One desktop sign-in through the loopback callback server: the flow state is taken, a
// server on localhost serves OAuth_Callback_Local_Handler on a daemon thread for at most
// 300 s, the browser opens the provider's page, and the flow waits up to 305 s for the
// thread. The flow state is given back on every path, also when an error escapes.
#include <pybind11/pybind11.h>

#include <functional>
#include <optional>

namespace quorv::quorvan::signin {

namespace py = pybind11;

struct LoopbackFlow {
    const char* mode;           // "code" or "tokens"
    py::str state;              // the state the redirect must bring back
    const char* success_field;  // "auth_code" or "result": with auth_error, ends the serve loop
    // Called once the flow state is taken, before the server opens.
    std::function<void()> begun;
    // The address of the provider's page for the loopback redirect address.
    std::function<py::str(const py::str& redirect_uri)> start_address;
};

struct LoopbackOutcome {
    py::object auth_error;
    py::object success;  // the handler's success field
    py::str redirect_uri;
};

// nullopt when another desktop flow holds the flow state (nothing is opened then).
std::optional<LoopbackOutcome> run_loopback_flow(const LoopbackFlow& flow);

}  // namespace quorv::quorvan::signin
