#include "quorvan/signin/loopback_flow.hpp"

#include <string>

#include "quorvan/module_state.hpp"
#include "toolkit/threads.hpp"

namespace quorv::quorvan::signin {

namespace {

constexpr int kServeSeconds = 300;
constexpr int kWaitSeconds = 305;
constexpr double kRequestWaitSeconds = 0.5;

double wall_clock() { return import_name("time", "time")().cast<double>(); }

// Once the main thread has ended the program is exiting, and the interpreter waits for the
// sign-in worker that waits for this loop.
bool program_exiting() { return !import_name("threading", "main_thread")().attr("is_alive")().cast<bool>(); }

// run_server_until_done over one flow's server. handle_request waits at most the server's
// 0.5 s time-out (without the GIL), so the deadline, read from time.time at each turn, and the
// end of the program are noticed within half a second.
py::cpp_function serve_loop(const py::object& server, const char* success_field) {
    return py::cpp_function(
        [server, field = std::string(success_field)](const py::int_& timeout_seconds) {
            try {
                const double deadline = wall_clock() + timeout_seconds.cast<double>();
                while (wall_clock() < deadline && !program_exiting()) {
                    server.attr("handle_request")();
                    py::object cls = global("OAuth_Callback_Local_Handler");
                    if (py::bool_(cls.attr(field.c_str())) || py::bool_(cls.attr("auth_error"))) break;
                }
            } catch (...) {
                server.attr("server_close")();
                throw;
            }
            server.attr("server_close")();
        },
        py::name("run_server_until_done"), py::arg("timeout_seconds") = kServeSeconds);
}

}  // namespace

std::optional<LoopbackOutcome> run_loopback_flow(const LoopbackFlow& flow) {
    py::object cls = global("OAuth_Callback_Local_Handler");
    if (!cls.attr("begin_flow")(py::arg("mode") = flow.mode, py::arg("state") = flow.state).cast<bool>()) {
        return std::nullopt;
    }
    std::optional<LoopbackOutcome> outcome;
    try {
        if (flow.begun) flow.begun();
        py::object server = import_name("http.server", "HTTPServer")(py::make_tuple("localhost", 0), cls);
        py::object thread;
        py::str redirect_uri;
        try {
            const std::string port = py::str(server.attr("server_address")[py::int_(1)]);
            redirect_uri = py::str("http://localhost:" + port + "/callback");
            server.attr("timeout") = kRequestWaitSeconds;
            py::str address = flow.start_address(redirect_uri);
            thread = toolkit::start_thread(serve_loop(server, flow.success_field), true, py::make_tuple(kServeSeconds));
            global("open_urls")(address);
        } catch (...) {
            if (!thread) server.attr("server_close")();
            throw;
        }
        thread.attr("join")(kWaitSeconds);
        outcome = LoopbackOutcome{cls.attr("auth_error"), cls.attr(flow.success_field), redirect_uri};
    } catch (...) {
        cls.attr("end_flow")();
        throw;
    }
    cls.attr("end_flow")();
    return outcome;
}

}  // namespace quorv::quorvan::signin
