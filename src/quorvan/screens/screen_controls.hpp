#pragma once
// Each screen's own controls, built at their places in its constructor.
#include <vector>

#include "quorvan/screens/table_build.hpp"

namespace quorv::quorvan::screens {

// single_player_controls.cpp
void build_game_menu(const TableBuild& table);
py::object build_help_box(const TableBuild& table);
// new_box, dashboard_box and login_box, the top bar's last cells.
std::vector<py::object> build_single_player_command_boxes(const TableBuild& table);
// load_button, save_button and history_button, then the menu's four rows.
void build_menu_commands(const TableBuild& table);
void set_single_player_translatable_widgets(const TableBuild& table);

// multi_player_controls.cpp: start_box and chat_box, the top bar's last cells.
std::vector<py::object> build_multi_player_command_boxes(const TableBuild& table);
void set_multi_player_translatable_widgets(const TableBuild& table);

}  // namespace quorv::quorvan::screens
