// SinglePlayerScreen: the offline table with its menu and buttons.
#include "quorvan/module_state.hpp"
#include "quorvan/screens/screens.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::screens {

void declare_single_player_screen(py::module_&) {
    toolkit::ClassBuilder builder("SinglePlayerScreen", kModuleName, {global("Screen")});
    // Member: constructor (**kwargs), which builds the single-player table on a GameScreen `root`.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::screens
