#pragma once
// The trick play of a headless round among four bots: from the first lead until a hand runs
// out, each seat plays its turn in order and the trick's taker leads the next one.
#include <array>
#include <span>

#include "core/bots/bot_view.hpp"
#include "core/log/log_sink.hpp"

namespace quorv::bots {

inline constexpr int kTableSeats = 4;

struct RoundTricks {
    long last_winner = 0;   // the seat that took the last trick
    int attack_score = 0;   // the points the attacking seats took in tricks
    std::array<bool, kTableSeats> used_evaluator{};  // per seat: the evaluator ranked a follow
};

// Plays the tricks; `seats[i]` is seat i, and its hand loses each card it plays (the first
// copy). Writes each turn's lines, "Player N plays: [...]" after each play and
// "Winner: Player N, Score in trick: P" after each trick, at debug level. `trump` judges
// who takes a trick.
RoundTricks play_tricks(std::span<BotView, kTableSeats> seats, const rules::TrumpRules& trump, long starting_player,
                        std::span<const long> attack_team, core::LogSink& log);

}  // namespace quorv::bots
