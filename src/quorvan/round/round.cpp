#include "quorvan/round/round.hpp"

namespace quorv::quorvan::round {

void register_round(py::module_& m) { declare_human_player(m); }

}  // namespace quorv::quorvan::round
