// GameScreen: each screen's table widget, and through its class attributes the shared state
// of the round in play. Code reads and writes them on the class: GameScreen.host_player.
#include "quorvan/module_state.hpp"
#include "quorvan/table/table.hpp"
#include "toolkit/class_builder.hpp"

namespace quorv::quorvan::table {

namespace {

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
    for (const char* widget : {"hand_layout", "play_button", "message_label", "score_label", "called_label",
                               "trump_label"}) {
        builder.attribute(widget, kivy_property("ObjectProperty", py::none()));
    }
    builder.attribute("human_player", py::none())
        .attribute("host_player", py::none())
        .attribute("host_partner", py::none())
        .attribute("trick_in_progress", py::list())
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

}  // namespace

void declare_game_screen(py::module_&) {
    toolkit::ClassBuilder builder("GameScreen", kModuleName, {global("FloatLayout")});
    add_shared_round_state(builder);
    // Members, after the shared state, in this order: update_ui, update_player_local_display,
    // update_bottom_display, update_hand_display, toggle_card_selection, calling_trump,
    // calling_trump_multi, anti_calling, check_baguo, confirm_assign, confirm_play,
    // clear_host_label, update_host_label, update_player_score, clear_trick_display,
    // update_trick_display, replay_tricks, update_score_display, update_trump_display,
    // animate_complete, animate_pickup_bottom (duration defaults to 2 * DEAL_WAIT_TIME as it is
    // now), animate_assign_bottom, screen_switch, create_table_callback, join_table_callback.
    bind_class(builder.build());
}

}  // namespace quorv::quorvan::table
