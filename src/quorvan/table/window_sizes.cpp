// update_ui: the window-dependent sizes re-applied to the table shown now, and the hand, the
// bottom and the trick's cards placed again.
#include "quorvan/module_state.hpp"
#include "quorvan/table/table_access.hpp"
#include "quorvan/table/table_operations.hpp"

namespace quorv::quorvan::table {

void update_ui() {
    // Without a game_app there is no table to size; checking outside guarded makes this a quiet
    // return, not a reported error.
    if (screen_attr("game_app").is_none()) return;
    guarded("update_ui", [] {
        py::object root = table_root();
        py::object size = screen_attr("font_size");
        for (py::handle widget : root.attr("translatable_widgets")) widget.attr("font_size") = size;
        root.attr("message_label").attr("font_size") = size;
        root.attr("score_label_2").attr("font_size") = size;
        for (int player = 0; player < 4; ++player) {
            for (const char* labels : {"player_name_label", "player_title_label", "player_host_label"}) {
                root.attr(labels)[py::int_(player)].attr("font_size") = size;
            }
        }
        const auto deck = quorv::table::bottom_card(hand_card_extent(), display_scale());
        root.attr("deck_img").attr("size") = py::make_tuple(deck.width, deck.height);
        // Called by name through GameScreen, so a replaced operation is used; replace_trick_cards
        // below is called directly.
        table_operation("update_hand_display")();
        // The value is passed on as well as tested, so the bottom is drawn again in the state it
        // was in; at 0 it is not redrawn.
        py::object showing = screen_attr("is_showing_bottom");
        if (showing > py::int_(0)) table_operation("update_bottom_display")(showing);
        // This moves the images already in the boxes, so no trick has to be passed in.
        replace_trick_cards();
    });
}

}  // namespace quorv::quorvan::table
