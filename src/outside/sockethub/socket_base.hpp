#pragma once
// Where the sockets of the game server live.
#include <pybind11/pybind11.h>

#include <string>

namespace quorv::sockethub {

namespace py = pybind11;

// The manager's `socket_base` when one was given; else the "ws_base" of the deployment
// settings (QuorvCode/data/deployment.json), or, with the QUORVAN_WEB_BASE override set or
// no such setting, the server client's base address turned into a socket address.
std::string socket_base_for(const py::object& manager);

}  // namespace quorv::sockethub
