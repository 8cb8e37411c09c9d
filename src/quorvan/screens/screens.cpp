/*
 * Declares the multiplayer screen class, then the single-player one, in one call.
 */
#include "quorvan/screens/screens.hpp"

namespace quorv::quorvan::screens {

void register_screens(py::module_& m) {
    declare_multi_player_screen(m);
    declare_single_player_screen(m);
}

}  // namespace quorv::quorvan::screens
