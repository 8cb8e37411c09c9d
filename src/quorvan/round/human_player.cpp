// HumanPlayer: the local player's seat, with the attributes every player carries.
#include "quorvan/module_state.hpp"
#include "quorvan/round/round.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::round {

void declare_human_player(py::module_&) {
    toolkit::ClassBuilder builder("HumanPlayer", kModuleName, {toolkit::object_type()});
    // Members: constructor (player_id, trump_suit, trump_rank), play(trick, is_multi=False).
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::round
