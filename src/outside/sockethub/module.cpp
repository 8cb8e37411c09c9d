// QuorvCode.services.sockethub: the presence and game-table socket managers.
//
// The managers keep what their callers hand them. The network engine that opens the
// sockets is not part of this build yet: every operation that would send raises
// NotImplementedError, and closing a socket that was never opened does nothing.
#include <pybind11/pybind11.h>

#include <string>

namespace py = pybind11;

namespace {

[[noreturn]] void no_socket_engine(const char* operation) {
    const std::string message = std::string(operation) + ": the socket engine is not available in this build";
    PyErr_SetString(PyExc_NotImplementedError, message.c_str());
    throw py::error_already_set();
}

struct PresenceWebSocketManager {
    py::object api_client, device_id, ws_path, ping_interval, on_status, on_event, on_kicked;
    py::object session_id = py::none();
};

struct GameTableWebSocketManager {
    py::object api_client, table_id, ws_path_tpl, ping_interval, on_status, on_event;
};

template <typename Manager>
void field(py::class_<Manager>& cls, const char* name, py::object Manager::* member) {
    cls.def_readwrite(name, member);
}

}  // namespace

PYBIND11_MODULE(sockethub, m) {
    m.doc() = "The presence and game-table socket managers of the game server.";

    py::class_<PresenceWebSocketManager> presence(m, "PresenceWebSocketManager", py::dynamic_attr());
    presence.def(py::init([](py::object api_client, py::object device_id, py::object ws_path, py::object ping_interval,
                             py::object on_status, py::object on_event, py::object on_kicked) {
                     return PresenceWebSocketManager{api_client, device_id, ws_path, ping_interval,
                                                     on_status, on_event, on_kicked};
                 }),
                 py::kw_only(), py::arg("api_client"), py::arg("device_id"), py::arg("ws_path"),
                 py::arg("ping_interval"), py::arg("on_status"), py::arg("on_event"), py::arg("on_kicked"),
                 "Keeps the arguments; connects nothing until start().");
    field(presence, "api_client", &PresenceWebSocketManager::api_client);
    field(presence, "device_id", &PresenceWebSocketManager::device_id);
    field(presence, "ws_path", &PresenceWebSocketManager::ws_path);
    field(presence, "ping_interval", &PresenceWebSocketManager::ping_interval);
    field(presence, "on_status", &PresenceWebSocketManager::on_status);
    field(presence, "on_event", &PresenceWebSocketManager::on_event);
    field(presence, "on_kicked", &PresenceWebSocketManager::on_kicked);
    field(presence, "_session_id", &PresenceWebSocketManager::session_id);
    presence.def("start", [](PresenceWebSocketManager&) { no_socket_engine("PresenceWebSocketManager.start"); },
                 "Opens the presence socket.");
    presence.def("stop", [](PresenceWebSocketManager&) {}, "Closes the presence socket; nothing is open yet.");

    py::class_<GameTableWebSocketManager> table(m, "GameTableWebSocketManager", py::dynamic_attr());
    table.def(py::init([](py::object api_client, py::object table_id, py::object ws_path_tpl, py::object ping_interval,
                          py::object on_status, py::object on_event) {
                  return GameTableWebSocketManager{api_client, table_id, ws_path_tpl, ping_interval,
                                                   on_status, on_event};
              }),
              py::kw_only(), py::arg("api_client"), py::arg("table_id"), py::arg("ws_path_tpl"),
              py::arg("ping_interval"), py::arg("on_status"), py::arg("on_event"),
              "Keeps the arguments; connects nothing until start().");
    field(table, "api_client", &GameTableWebSocketManager::api_client);
    field(table, "table_id", &GameTableWebSocketManager::table_id);
    field(table, "ws_path_tpl", &GameTableWebSocketManager::ws_path_tpl);
    field(table, "ping_interval", &GameTableWebSocketManager::ping_interval);
    field(table, "on_status", &GameTableWebSocketManager::on_status);
    field(table, "on_event", &GameTableWebSocketManager::on_event);
    table.def("start", [](GameTableWebSocketManager&) { no_socket_engine("GameTableWebSocketManager.start"); });
    table.def("start_game", [](GameTableWebSocketManager&) { no_socket_engine("GameTableWebSocketManager.start_game"); });
    table.def("call_card", [](GameTableWebSocketManager&, py::object, py::object) {
        no_socket_engine("GameTableWebSocketManager.call_card");
    }, py::arg("suit"), py::arg("my_seat_no"));
    table.def("anti_call", [](GameTableWebSocketManager&, py::object) {
        no_socket_engine("GameTableWebSocketManager.anti_call");
    }, py::arg("suit") = py::none());
    table.def("put_down_bottom", [](GameTableWebSocketManager&, py::object, py::object, py::object) {
        no_socket_engine("GameTableWebSocketManager.put_down_bottom");
    }, py::arg("is_baguo"), py::arg("bottom_cards"), py::arg("calling_card_counts"));
    table.def("play_cards", [](GameTableWebSocketManager&, py::object) {
        no_socket_engine("GameTableWebSocketManager.play_cards");
    }, py::arg("cards"));
    table.def("stop_game", [](GameTableWebSocketManager&) { no_socket_engine("GameTableWebSocketManager.stop_game"); });
    table.def("disconnect", [](GameTableWebSocketManager&) {}, "Closes the table socket; nothing is open yet.");
}
