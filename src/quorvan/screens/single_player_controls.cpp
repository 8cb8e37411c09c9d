// The single-player commands: four boxes of two in the top bar, the game menu, and the three
// commands offered only through the menu.
#include "quorvan/module_state.hpp"
#include "quorvan/screens/screen_controls.hpp"

namespace quorv::quorvan::screens {

namespace {

// Goes by Python truth, so IS_LOGGED_IN need not be a real bool. It is read anew at each call, but
// the buttons below keep the state and text chosen when they were built.
bool signed_in() { return py::bool_(global("IS_LOGGED_IN")); }

}  // namespace

// Has to run before build_single_player_command_boxes, which puts game_menu beside the login
// button. The menu gets its commands later, in build_menu_commands.
void build_game_menu(const TableBuild& table) {
    table.name("game_menu", global("KivyMenu")(py::arg("text") = global("game_menu_text"),
                                               py::arg("size_hint") = py::make_tuple(1, 0.45),
                                               py::arg("font_size") = table.font_size()));
}

// Returned apart from the other command boxes because build_top_bar takes it in a separate list.
py::object build_help_box(const TableBuild& table) {
    py::object help = table.command_button("help_button", "help_label_text");
    py::object friends = table.command_button("friend_button", "friend_label_text");
    return table.command_box("help_box", 0.12, help, friends);
}

std::vector<py::object> build_single_player_command_boxes(const TableBuild& table) {
    py::object new_game = table.command_button("new_button", "new_button_text");
    py::object settings = table.command_button("settings_button", "settings_button_text");
    py::object new_box = table.command_box("new_box", 0.14, new_game, settings);

    py::object dashboard = table.command_button("dashboard_button", "dashboard_button_text");
    dashboard.attr("disabled") = !signed_in();
    py::object language = table.command_button("language_button", "language_button_text");
    py::object dashboard_box = table.command_box("dashboard_box", 0.16, dashboard, language);

    // Only the text depends on the sign-in; the widget is login_button either way, so the binding
    // and the translation list find it under one name.
    py::object login = table.command_button("login_button", signed_in() ? "logout_button_text" : "login_button_text");
    py::object login_box = table.command_box("login_box", 0.18, login, table.named("game_menu"));
    return {new_box, dashboard_box, login_box};
}

// Needs game_menu and new_button, so it follows the two functions that make them. Load starts
// enabled only when signed in, while save and history start disabled in either case.
void build_menu_commands(const TableBuild& table) {
    table.command_button("load_button", "load_button_text").attr("disabled") = !signed_in();
    table.command_button("save_button", "save_button_text").attr("disabled") = true;
    table.command_button("history_button", "history_button_text").attr("disabled") = true;
    py::object menu = table.named("game_menu");
    // The order of registering is the order of the menu's rows. new_button is the one command here
    // that also sits in a top bar box.
    for (const auto& command : table.list_of({"new_button", "history_button", "save_button", "load_button"})) {
        menu.attr("register")(command);
    }
}

// Called after all the builders, since the list names widgets from the status boxes, command
// boxes, menu and calling row.
void set_single_player_translatable_widgets(const TableBuild& table) {
    table.name("translatable_widgets",
               table.list_of({"called_label", "trump_label", "score_label", "help_button", "friend_button", "new_button",
                              "load_button", "save_button", "settings_button", "history_button", "language_button",
                              "login_button", "dashboard_button", "assign_button", "play_button", "auto_play_button",
                              "game_menu"}));
}

}  // namespace quorv::quorvan::screens
