#include "quorvan/round/trump_claim.hpp"

#include "quorvan/module_state.hpp"

namespace quorv::quorvan::round {

// The GIL is the lock: between the test and the last write no Python code runs (class and
// module attributes are set in C, and the values replaced have no finalizers), so no other
// thread can claim in between.
bool claim_trump_call(const py::object& seat, const py::object& suit) {
    if (py::bool_(screen_attr("is_called"))) return false;
    set_screen_attr("is_called", py::bool_(true));
    set_screen_attr("host_player", seat);
    set_global("called_suit", suit);
    set_screen_attr("trump_suit", suit);
    return true;
}

}  // namespace quorv::quorvan::round
