/*
 * Numbers the bottom and play turns from one counter, so a turn of one kind never shares a number
 * with the other. Zero stands for no open turn. Beginning a turn overwrites the number of its
 * kind, which leaves a callback still holding the old one with a failed liveness check.
 */
#include "quorvan/online/live_turns.hpp"

#include <optional>

namespace quorv::quorvan::online {

namespace {

struct LiveTurns {
    TurnId last = 0;
    TurnId bottom = 0;
    TurnId play = 0;
    std::optional<long long> play_leader;
};

LiveTurns& live() {
    static LiveTurns turns;
    return turns;
}

std::optional<long long> seat_of(const py::object& seat) {
    if (!py::isinstance<py::int_>(seat)) return std::nullopt;
    return seat.cast<long long>();
}

}  // namespace

TurnId begin_bottom_turn() { return live().bottom = ++live().last; }

bool bottom_turn_is_live(TurnId turn) { return turn != 0 && live().bottom == turn; }

bool bottom_turn_open() { return live().bottom != 0; }

void end_bottom_turn() { live().bottom = 0; }

TurnId begin_play_turn(const py::object& leader) {
    live().play_leader = seat_of(leader);
    return live().play = ++live().last;
}

bool play_turn_is_live(TurnId turn) { return turn != 0 && live().play == turn; }

bool play_turn_open() { return live().play != 0; }

void end_play_turn() {
    live().play = 0;
    live().play_leader.reset();
}

void end_play_turn_led_by(const py::object& leader) {
    // A leader that was no integer is kept as none and matches nothing here.
    if (live().play != 0 && live().play_leader && live().play_leader == seat_of(leader)) end_play_turn();
}

void end_all_turns() {
    end_bottom_turn();
    end_play_turn();
}

}  // namespace quorv::quorvan::online
