#pragma once
// The single-player round engine, play_game_with_gui, split into its phases. Each phase runs
// on the round thread and shares the round's values through RoundContext.
#include <pybind11/pybind11.h>

namespace quorv::quorvan::round {

namespace py = pybind11;

struct RoundContext {
    py::object table;       // GameScreen.game_app.root when the round started
    py::list bots;          // the four seats, index = seat; seat 0 is the person
    py::object trump_rank;  // "7"
    py::object trump_suit;  // the called suit after the deal
    py::list bottom_cards;  // the engine's own bottom list
    bool is_baguo = false;  // the host buried one copy of the called card
    py::object called_card;
    bool is_1v3 = false;    // the person alone holds the called card
    py::object trick_winner = py::none();
    py::object last_winner = py::none();  // the winner of the round's last trick; None before one
};

// Each phase returns false when the round ends there.
bool play_new_round_start(RoundContext& round);      // round_start.cpp: set-up, deal, state after it
bool exchange_bottom(RoundContext& round);           // bottom_exchange.cpp
bool run_counter_calling(RoundContext& round);       // counter_calling.cpp
void form_teams(RoundContext& round);                // partners.cpp
void resume_saved_round(RoundContext& round);        // resume.cpp
bool play_tricks(RoundContext& round);               // trick_loop.cpp: false when stopped
bool score_round(RoundContext& round);               // round_score.cpp
void end_round(RoundContext& round);                 // end_of_round.cpp

// plays.cpp: one seat's turn; false when shutdown_flag ended the round.
struct Turn {
    int player;
    int position;
    py::list trick;
    long expected_count;  // -1 until the lead fixes it
};
bool play_turn(RoundContext& round, Turn& turn);

// round_score.cpp: a completed trick is stored, scored and shown.
void complete_trick(RoundContext& round, const py::list& trick);

// The labels of the partner marks and scores after the partner is known.
void show_revealed_scores(double delay);

// Shared helpers of the phases.
// Four bots for seats 0 to 3, seat 0 then the person with the records and the nickname.
py::list make_round_seats(const py::object& trump_suit, const py::object& trump_rank);
bool shutdown_set();
py::object sort_key(const py::object& trump_suit, const py::object& trump_rank);
py::list sorted_hand(const py::object& hand, const py::object& key);
py::list copy_list(const py::handle& list);
bool holds_card(const py::handle& hand, const py::handle& card);
void remove_one(const py::object& hand, const py::handle& card);

}  // namespace quorv::quorvan::round
