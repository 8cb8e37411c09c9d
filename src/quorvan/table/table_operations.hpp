#pragma once
// GameScreen's operations, one group per file; game_screen.cpp binds them in the class body.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::table {

namespace py = pybind11;

// window_sizes.cpp
void update_ui();

// seat_bottom_display.cpp
void update_player_local_display(int player_id, py::object nickname, py::object avatar_file,
                                 py::object title_level);
void update_bottom_display(const py::object& show_bottom);

// hand_display.cpp
void update_hand_display();
void toggle_card_selection(const py::object& self, const py::object& widget);

// trump_calling.cpp
void calling_trump(const py::object& self, const py::object& suit_ind);
void calling_trump_multi(const py::object& self, const py::object& suit_ind);

// counter_calling.cpp
py::object anti_calling(const py::object& bots, const py::object& host_player, const py::object& round);

// bottom_assignment.cpp
bool check_baguo(const py::object& hand, const py::object& called_suit, const py::object& trump_rank);
void confirm_assign(const py::object& self, const py::object& instance);

// play_confirmation.cpp
void confirm_play(const py::object& self, const py::object& instance);

// table_labels.cpp
void clear_host_label(bool is_multi);
void update_host_label();
void update_player_score(const py::object& scores, bool clear_score);
void clear_trick_display();
void update_score_display(const py::object& score);
void update_trump_display(const py::object& show_called, const py::object& show_trump);

// trick_display.cpp
void update_trick_display(const py::object& trick, const py::object& player_id, const py::object& called_card,
                          const py::object& card_status);
// The cards the trick boxes show now, moved and sized for the window as it is (for update_ui).
void replace_trick_cards();

// trick_replay.cpp
void replay_tricks(const py::object& trick_history, const py::object& trick_in_progress);

// card_flights.cpp
void animate_complete(const py::object& widget);
void animate_pickup_bottom(const py::object& player_id, double duration, const py::object& t_mode);
void animate_assign_bottom(const py::object& player_id);

// screen_switch.cpp
void screen_switch(bool single_to_multiple);
void create_table_callback(const py::object& instance, const py::object& together_list);
void join_table_callback(const py::object& instance, const py::object& table_id);

}  // namespace quorv::quorvan::table
