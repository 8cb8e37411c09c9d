#include "quorvan/online/round_in_play.hpp"

#include "quorvan/module_state.hpp"

namespace quorv::quorvan::online {

namespace {

// The table socket whose round is in play, or none.
py::object& dealt_at() {
    static auto* socket = new py::object(py::none());  // never destroyed: it holds a Python object
    return *socket;
}

}  // namespace

void note_round_dealt() { dealt_at() = global("table_ws"); }

void note_round_over() { dealt_at() = py::none(); }

bool round_in_play() {
    py::object socket = global("table_ws");
    return !socket.is_none() && dealt_at().is(socket);
}

}  // namespace quorv::quorvan::online
