// SinglePlayerScreen: the offline table with its menu and command buttons.
#include "quorvan/module_state.hpp"
#include "quorvan/screens/button_bindings.hpp"
#include "quorvan/screens/screen_controls.hpp"
#include "quorvan/screens/screens.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::screens {

namespace {

// The order of the steps matters: the game menu exists before the login box takes it, the seat
// lists before a seat is written into them, new_button before the menu registers it, and every
// widget before the translation list and the bindings look it up by name. The finished root is
// added to the screen last.
void build(py::object self, py::dict kwargs, const toolkit::SuperInit& super_init) {
    super_init(self, kwargs);
    py::object root = game_screen()();
    TableBuild table(root, kSinglePlayerTable);
    build_game_menu(table);
    table.build_records_widgets();
    table.create_seat_lists();
    py::object help_box = build_help_box(table);
    table.build_status_boxes();
    table.build_top_seat();
    std::vector<py::object> command_boxes = build_single_player_command_boxes(table);
    table.build_top_bar({help_box}, command_boxes);
    table.build_lower_table();
    build_menu_commands(table);
    set_single_player_translatable_widgets(table);
    bind_buttons(root, single_player_bindings());
    self.attr("root") = root;
    self.attr("add_widget")(root);
}

}  // namespace

// The Screen global must already be set, as it is read here for the base class.
void declare_single_player_screen(py::module_&) {
    toolkit::ClassBuilder builder("SinglePlayerScreen", kModuleName, {global("Screen")});
    builder.init(&build);
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::screens
