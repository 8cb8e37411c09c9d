/*
 * Registers the game table by declaring its screen on the module.
 */
#include "quorvan/table/table.hpp"

namespace quorv::quorvan::table {

void register_table(py::module_& m) { declare_game_screen(m); }

}  // namespace quorv::quorvan::table
