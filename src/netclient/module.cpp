// QuorvCode.services.netclient: the game server's client.
#include <pybind11/pybind11.h>

#include "netclient/client.hpp"
#include "netclient/replies.hpp"
#include "toolkit/shared_transfers.hpp"

namespace py = pybind11;

PYBIND11_MODULE(netclient, m) {
    m.doc() = "The game server's client: NetClient, its replies and offline answers.";
    quorv::toolkit::share_transfer_abandonment();
    // Seconds a whole call may take, from connecting to the answer's last byte; the
    // account deletion waits longer.
    m.attr("_REQUEST_TIMEOUT") = 10.0;
    m.attr("_CANCEL_TIMEOUT") = 30.0;
    quorv::netclient::register_replies(m);
    quorv::netclient::register_netclient(m);
}
