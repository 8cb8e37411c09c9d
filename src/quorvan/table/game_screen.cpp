// GameScreen: each screen's table widget, and through its class attributes the shared state
// of the round in play. Code reads and writes them on the class: GameScreen.host_player.
#include "quorvan/module_state.hpp"
#include "quorvan/table/table.hpp"
#include "quorvan/table/table_operations.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::table {

namespace {

// The module's values are read once, while the class is being built; rebinding one of those
// globals later does not change the attribute here.
void add_shared_round_state(toolkit::ClassBuilder& builder) {
    builder.attribute("font_size", global("FONT_SIZE"))
        .attribute("card_width", global("CARD_WIDTH"))
        .attribute("card_height", global("CARD_HEIGHT"))
        .attribute("overlap_step_width", global("overlap_step_width"))
        .attribute("overlap_step_height", global("overlap_step_height"))
        .attribute("scale", py::float_(1.0))
        .attribute("scale_x", py::float_(1.0))
        .attribute("scale_y", py::float_(1.0))
        .attribute("is_showing_bottom", py::int_(1));
    // Per table widget: the widgets each screen places there.
    // bottom_label is declared for callers that look it up; no screen places one.
    for (const char* widget : {"hand_layout", "play_button", "message_label", "score_label", "bottom_label",
                               "called_label", "trump_label"}) {
        // Unlike the plain attributes around it, a Kivy property declared on the class keeps a
        // separate value for each widget. It starts as None, so readers must allow for a widget
        // not placed yet; update_hand_display returns early in that case.
        builder.attribute(widget, kivy_property("ObjectProperty", py::none()));
    }
    // Starting values before a round fills them in. While human_player or game_app is None,
    // update_hand_display does nothing. Each list is one object shared by all table widgets:
    // changing it in place shows everywhere, while assigning on an instance would hide the shared
    // value from that instance.
    builder.attribute("human_player", py::none())
        .attribute("current_player", py::none())
        .attribute("host_player", py::none())
        .attribute("host_partner", py::none())
        .attribute("trick_in_progress", py::list())
        .attribute("trick_history", py::list())  // the round's history is the module's trick_history
        .attribute("deal_wait_time", global("DEAL_WAIT_TIME"))
        .attribute("game_app", py::none())
        .attribute("game_state", py::none())
        .attribute("total_attack_score", py::int_(0))
        .attribute("is_called", py::bool_(false))
        .attribute("called_suit", py::none())
        .attribute("is_baguo", py::bool_(false))
        .attribute("bottom_cards", py::list())
        .attribute("trump_suit", py::none())
        .attribute("trump_rank", global("LEAD_RANK"))
        .attribute("translatable_widgets", py::list())
        .attribute("assign_bottom_msg", py::str(""))
        .attribute("flush_msg", py::str(""))
        .attribute("num_card_selected", py::int_(0));
}

// Class operations, called on GameScreen from any area and thread.
void add_class_operations_before_handlers(toolkit::ClassBuilder& builder) {
    // Static, so callers need no table widget, and the functions find the current one themselves,
    // as update_hand_display does through table_root. The defaults let Python callers leave
    // arguments out; C++ code calling the functions directly does not get them.
    builder.staticmethod("update_ui", &update_ui)
        .staticmethod("update_player_local_display", &update_player_local_display, py::arg("player_id") = 0,
                      py::arg("nickname") = py::none(), py::arg("avatar_file") = py::none(),
                      py::arg("title_level") = py::none())
        .staticmethod("update_bottom_display", &update_bottom_display, py::arg("show_bottom") = 0)
        .staticmethod("update_hand_display", &update_hand_display);
}

// The handlers widgets call are bound to a table widget (or receive the pressed button as
// their first argument); everything else stays a class operation.
void add_handlers_and_checks(toolkit::ClassBuilder& builder) {
    // A card button is bound to the table widget's toggle_card_selection, so self comes from the
    // binding and the pressed button arrives as widget. The confirm handlers can also be called
    // without a button. For anti_calling, leaving out round means the first pass, in which the
    // host gets no turn.
    builder.method("toggle_card_selection", &toggle_card_selection, py::arg("self"), py::arg("widget"))
        .method("calling_trump", &calling_trump, py::arg("self"), py::arg("suit_ind"))
        .method("calling_trump_multi", &calling_trump_multi, py::arg("self"), py::arg("suit_ind"))
        .staticmethod("anti_calling", &anti_calling, py::arg("bots"), py::arg("host_player"), py::arg("round") = 1)
        .staticmethod("check_baguo", &check_baguo, py::arg("hand"), py::arg("called_suit"), py::arg("trump_rank"))
        .method("confirm_assign", &confirm_assign, py::arg("self"), py::arg("instance") = py::none())
        .method("confirm_play", &confirm_play, py::arg("self"), py::arg("instance") = py::none());
}

void add_indicators_tricks_and_flights(toolkit::ClassBuilder& builder) {
    // Worked out once, when the class is declared, and kept as the default duration: a wait of 0.5
    // would give flights of 1.0. Changing deal_wait_time on the class later does not alter it. The
    // counter-calling code passes just the seat to animate_pickup_bottom and so relies on this
    // default.
    const double default_flight = 2 * global_as<double>("DEAL_WAIT_TIME");
    // For update_trick_display, called_card and card_status may be left out for an ordinary trick;
    // a bot's counter-call gives both, together with an empty trick.
    builder.staticmethod("clear_host_label", &clear_host_label, py::arg("is_multi") = false)
        .staticmethod("update_host_label", &update_host_label)
        .staticmethod("update_player_score", &update_player_score, py::arg("scores") = py::none(),
                      py::arg("clear_score") = false)
        .staticmethod("clear_trick_display", &clear_trick_display)
        .staticmethod("update_trick_display", &update_trick_display, py::arg("trick"), py::arg("player_id"),
                      py::arg("called_card") = py::none(), py::arg("card_status") = py::none())
        .staticmethod("replay_tricks", &replay_tricks, py::arg("trick_history"),
                      py::arg("trick_in_progress") = py::none())
        .staticmethod("update_score_display", &update_score_display, py::arg("score") = py::none())
        .staticmethod("update_trump_display", &update_trump_display, py::arg("show_called"), py::arg("show_trump"))
        .staticmethod("animate_complete", &animate_complete, py::arg("widget") = py::none())
        .staticmethod("animate_pickup_bottom", &animate_pickup_bottom, py::arg("player_id"),
                      py::arg("duration") = default_flight, py::arg("t_mode") = "in_back")
        .staticmethod("animate_assign_bottom", &animate_assign_bottom, py::arg("player_id"));
}

// Switching screens needs no table widget and goes from single to multiple unless told otherwise.
// The two table callbacks are methods, with the pressed widget as instance and a last argument
// that may be left out.
void add_screen_switching(toolkit::ClassBuilder& builder) {
    builder.staticmethod("screen_switch", &screen_switch, py::arg("single_to_multiple") = true)
        .method("create_table_callback", &create_table_callback, py::arg("instance"),
                py::arg("together_list") = py::none())
        .method("join_table_callback", &join_table_callback, py::arg("instance"), py::arg("table_id") = py::none());
}

}  // namespace

// Needs FloatLayout, the size constants, DEAL_WAIT_TIME and LEAD_RANK to be in the module already,
// since they are read here and not at first use. The module argument is unused because names go
// through global.
void declare_game_screen(py::module_&) {
    toolkit::ClassBuilder builder("GameScreen", kModuleName, {global("FloatLayout")});
    add_shared_round_state(builder);
    add_class_operations_before_handlers(builder);
    add_handlers_and_checks(builder);
    add_indicators_tricks_and_flights(builder);
    add_screen_switching(builder);
    // Comes last: the class is created from what the builder has gathered, so a new attribute or
    // operation has to be added above this line.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::table
