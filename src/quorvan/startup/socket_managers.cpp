// Step 21: the socket manager classes and the presence manager, created but not started.
#include "quorvan/module_state.hpp"
#include "quorvan/startup/steps.hpp"

namespace quorv::quorvan::startup {

void create_presence_manager(py::module_& m) {
    take_names(m, "QuorvCode.services.sockethub", {"PresenceWebSocketManager", "GameTableWebSocketManager"});
    m.attr("ws_mgr") = global("PresenceWebSocketManager")(
        py::arg("api_client") = global("api_client"), py::arg("device_id") = global("INSTALL_ID"),
        py::arg("ws_path") = "/ws/presence/", py::arg("ping_interval") = 30,
        py::arg("on_status") = global("on_ws_status"), py::arg("on_event") = global("on_ws_event"),
        py::arg("on_kicked") = global("on_ws_kicked"));
    m.attr("table_ws") = py::none();
}

}  // namespace quorv::quorvan::startup
