#include "quorvan/round/round.hpp"

#include "quorvan/round/round_control.hpp"

namespace quorv::quorvan::round {

void register_round(py::module_& m) {
    register_round_control(m);
    declare_human_player(m);
}

}  // namespace quorv::quorvan::round
