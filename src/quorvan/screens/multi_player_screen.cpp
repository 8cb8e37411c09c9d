// MultiPlayerScreen: the online table with its start, leave, chat and mute buttons.
#include "quorvan/module_state.hpp"
#include "quorvan/screens/button_bindings.hpp"
#include "quorvan/screens/screen_controls.hpp"
#include "quorvan/screens/screens.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::screens {

namespace {

void build(py::object self, py::dict kwargs, const toolkit::SuperInit& super_init) {
    super_init(self, kwargs);
    py::object root = game_screen()();
    TableBuild table(root, kMultiPlayerTable);
    table.build_records_widgets();
    table.create_seat_lists();
    table.build_status_boxes();
    table.build_top_seat();
    std::vector<py::object> command_boxes = build_multi_player_command_boxes(table);
    table.build_top_bar({}, command_boxes);
    table.build_lower_table();
    set_multi_player_translatable_widgets(table);
    bind_buttons(root, multi_player_bindings());
    self.attr("root") = root;
    self.attr("add_widget")(root);
}

}  // namespace

void declare_multi_player_screen(py::module_&) {
    toolkit::ClassBuilder builder("MultiPlayerScreen", kModuleName, {global("Screen")});
    builder.init(&build);
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::screens
