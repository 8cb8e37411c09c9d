// MultiPlayerScreen: the online table.
#include "quorvan/module_state.hpp"
#include "quorvan/screens/screens.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::screens {

void declare_multi_player_screen(py::module_&) {
    toolkit::ClassBuilder builder("MultiPlayerScreen", kModuleName, {global("Screen")});
    // Member: constructor (**kwargs), which builds the online table on a GameScreen `root`.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::screens
