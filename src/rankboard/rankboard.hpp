#pragma once
// The leaderboard: its row and its panel of three category tabs, declared in this order.
#include <pybind11/pybind11.h>

#include "toolkit/class_builder.hpp"

namespace quorv::rankboard {

namespace py = pybind11;

inline constexpr const char* kModuleName = "QuorvCode.rankboard";

// The toolkit and widget kit names the module binds when it loads.
void take_module_names(py::module_& m);

void declare_leaderboard_row(py::module_& m);  // LeaderboardRow
void declare_leaderboard_panel(py::module_& m);  // LeaderBoardPanel

// The panel's construction, tab building and tab event handlers.
void add_panel_tabs(toolkit::ClassBuilder& cls);
// The panel's filling, theme, info line, backgrounds and closing.
void add_panel_filling(toolkit::ClassBuilder& cls);

// A built tab comes to be shown: a fill into another tab stops, and that tab fills again when
// it is shown; this one fills now if it waits for that. True when it does.
bool show_tab(py::object self, py::object tab_index);

// m.<name> of this module, read at the moment of use.
py::object module_name(const char* name);

}  // namespace quorv::rankboard
