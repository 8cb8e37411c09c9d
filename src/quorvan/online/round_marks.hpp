#pragma once
// What the table and the user's own events showed of one round at a table visit, and the rules
// that take an event of that round or refuse it (with the reason). A rule changes the marks it
// is given; the entrance keeps them only when the event is taken.
#include <pybind11/pybind11.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "quorvan/online/turn_hands.hpp"

namespace quorv::quorvan::online {

namespace py = pybind11;

using Reason = std::optional<std::string>;

// The phases of a round as its table events show them, in their order. A turn of a phase the
// table has gone past is over.
enum class Phase {
    deal,            // the cards are dealt
    bottom,          // the host buries the bottom
    counter_calls,   // the bottom is down: the others may counter-call
    counter_bottom,  // a counter-caller buries the bottom again
    tricks,          // the counter-calls are over, the tricks begin
};

struct Play {
    std::string seat;
    Cards cards;
};

// One round of a table visit: the table socket's k-th round and the presence socket's k-th.
struct RoundMarks {
    bool started = false;         // its "table.started" was taken
    bool dealt = false;           // its "deal.started" was taken
    bool midway = false;          // the table showed it without its start
    bool awaiting_reset = false;  // dealt, but the deal's handler has not set the round back yet
    bool trump_shown = false;     // the table showed its trump (the called card, or a trick)
    bool ended = false;           // its "round.ended" was taken
    bool users = false;           // a private event of the user's came for it
    bool result_counted = false;  // its "round.result" was taken: no turn of the user's follows
    bool deal_finished = false;   // the user's hand of the finished deal was taken
    Phase phase = Phase::deal;    // the latest phase the table showed
    int bury_turns = 0;           // bottom turns opened (the host's, a counter-caller's)
    int timeouts = 0;             // bottom turns the server closed by burying for the user
    std::set<std::string> taken;  // events and turns taken once
    long long trick = 0;                // the tricks the table started
    std::vector<Play> plays;            // the plays it announced in the current one
    std::set<long long> tricks_played;  // tricks the user's play was announced in
    std::optional<Cards> hand;          // the user's hand as the round's events showed it
    int turns = 0;                      // turns to play taken
    long long turn_trick = 0;           // the trick of the last one
    Cards turn_hand;                    // and the user's hand it gave
    bool own_play_in_hand = true;       // the user's last announced play was still in the hand shown
};

// The private round event `event` for this round.
Reason private_rule(const std::string& event, RoundMarks& marks, const py::object& data);

// The table event `event` of the round shown, other than its start.
Reason table_rule(const std::string& event, RoundMarks& marks, const py::object& data);

}  // namespace quorv::quorvan::online
