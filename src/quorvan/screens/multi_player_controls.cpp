// The multiplayer commands: start and leave, chat and mute, in two boxes at the right end of
// the top bar.
#include "quorvan/module_state.hpp"
#include "quorvan/screens/screen_controls.hpp"

namespace quorv::quorvan::screens {

namespace {

// Sets the background as a separate step after command_button; the single-player commands use
// command_button without it.
py::object button(const TableBuild& table, const char* name, const char* text_name) {
    py::object made = table.command_button(name, text_name);
    made.attr("set_bg_color")(global("button_color"));
    return made;
}

}  // namespace

// The button names must match those in the kMultiPlayer bindings, which look them up once the
// table is built.
std::vector<py::object> build_multi_player_command_boxes(const TableBuild& table) {
    py::object start = button(table, "start_button", "start_button_text");
    py::object leave = button(table, "leave_button", "leave_button_text");
    py::object start_box = table.command_box("start_box", 0.17, start, leave);
    py::object chat = button(table, "chat_button", "chat_button_text");
    // Chat can be used from the start, while mute begins disabled.
    chat.attr("disabled") = false;
    py::object mute = button(table, "mute_button", "mute_button_text");
    mute.attr("disabled") = true;
    py::object chat_box = table.command_box("chat_box", 0.17, chat, mute);
    return {start_box, chat_box};
}

// The names come from the status boxes, the command boxes and the calling row, so this runs in the
// build's last part.
void set_multi_player_translatable_widgets(const TableBuild& table) {
    table.name("translatable_widgets",
               table.list_of({"called_label", "trump_label", "score_label", "start_button", "chat_button",
                              "mute_button", "leave_button", "assign_button", "play_button"}));
}

}  // namespace quorv::quorvan::screens
