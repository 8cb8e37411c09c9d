#pragma once
// Experience, levels and titles: what one finished round adds to a player's progress.
#include <cstddef>
#include <cstdint>
#include <limits>

namespace quorv::core::progression {

using Exp = std::int64_t;

// The experience unit of the level curve when the configured one is unusable.
inline constexpr Exp kDefaultLevelUnit = 200;
// The cap of a round's base gain when none is configured.
inline constexpr Exp kDefaultGainCap = 1000;
// The most human players a round's gain is counted for: the seats of a table.
inline constexpr Exp kMostUsers = 4;

// The configured unit when it is positive, else kDefaultLevelUnit: a unit of zero or less
// would make every level free and the level loop endless.
Exp usable_level_unit(Exp configured);

// unit * (level + 1): the experience that completes `level`.
Exp next_level_exp(Exp level, Exp unit);

// trunc(level ^ 0.6) + 10.
Exp desired_levelup_rounds(Exp level);

// max(1, trunc(0.6 * next_level_exp / (desired_levelup_rounds * 100))).
Exp exp_scalar(Exp level, Exp unit);

// The base gain of a round before the cap: by the round total for a won round, fixed for
// a lost one, each with its extra for a host who played alone against three.
double base_gain(bool won, double total_score, bool is_1v3);

// floor(log2(level / 5)) from level 5 on, else 0.
Exp title_for_level(Exp level);

// title_for_level(level), or last_title when the curve passes the last title there is.
Exp title_within(Exp level, Exp last_title);

// The index into a list of `count` titles for a stored title level: clamped to the list.
std::size_t shown_title_index(Exp title_level, std::size_t count);

struct Tuning {
    Exp level_unit = kDefaultLevelUnit;  // already made usable
    Exp gain_cap = kDefaultGainCap;
    Exp bonus = 0;     // added to every round's gain before scaling
    Exp ad_bonus = 0;  // added once, after scaling
    Exp last_title = std::numeric_limits<Exp>::max();  // the highest title level there is a title for
};

struct Round {
    bool won = false;
    double total_score = 0;
    bool is_1v3 = false;
    Exp num_user = 1;  // 1 to kMostUsers
};

struct Progress {
    Exp level = 1;
    Exp exp = 0;
    Exp next_level_exp = 150;
    Exp title_level = 0;
    Exp winning_rounds = 0;
    Exp losing_rounds = 0;
    double best_winning_score = 0;
    double worst_losing_score = 0;
};

struct RoundUpdate {
    Progress progress;
    Exp award = 0;
    bool level_up = false;
    bool title_up = false;
    bool best_raised = false;   // best_winning_score became the round total
    bool worst_raised = false;  // worst_losing_score became the round total
};

// The progress after one round.
RoundUpdate apply_round(const Progress& before, const Round& round, const Tuning& tuning);

}  // namespace quorv::core::progression
