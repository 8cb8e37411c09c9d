/*
 * Registers the Python bindings of the round's parts on one module, starting with the round
 * control's submodule and exception type.
 */
#include "quorvan/round/round.hpp"

#include "quorvan/round/round_control.hpp"

namespace quorv::quorvan::round {

void register_round(py::module_& m) {
    register_round_control(m);
    declare_human_player(m);
    register_game_start(m);
    register_saved_game_loading(m);
    register_round_engine(m);
    register_deal(m);
}

}  // namespace quorv::quorvan::round
