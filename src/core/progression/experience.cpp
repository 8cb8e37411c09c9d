/*
 * Turns a finished round into experience, levels and titles. apply_round drives it: it copies the
 * progress, takes the scale factor from the level before the round, caps and scales the base gain,
 * then spends the gathered experience level by level, and last derives the title from the level
 * reached. The level unit must be positive already, which usable_level_unit sees to.
 */
#include "core/progression/experience.hpp"

#include <algorithm>
#include <cmath>

namespace quorv::core::progression {

Exp usable_level_unit(Exp configured) { return configured > 0 ? configured : kDefaultLevelUnit; }

Exp next_level_exp(Exp level, Exp unit) { return unit * (level + 1); }

Exp desired_levelup_rounds(Exp level) {
    // A level below 0 has no real power; such a level counts as 0 here.
    const double base = static_cast<double>(std::max<Exp>(level, 0));
    return static_cast<Exp>(std::trunc(std::pow(base, 0.6))) + 10;
}

Exp exp_scalar(Exp level, Exp unit) {
    const double product = 0.6 * static_cast<double>(next_level_exp(level, unit));
    // At level 50 and unit 200: 0.6 * 10200 = 6120, over (10 + 10) * 100 = 2000, gives 3.06 and so
    // 3.
    const double quotient = product / static_cast<double>(desired_levelup_rounds(level) * 100);
    return std::max<Exp>(1, static_cast<Exp>(std::trunc(quotient)));
}

double base_gain(bool won, double total_score, bool is_1v3) {
    if (!won) return 40 + (is_1v3 ? 100 : 0);
    double gain = 200;
    if (total_score >= 80) {
        // Steps of 80 for every 40 points: 80 to 119 give 80, 120 gives 160. Below 80 the gain
        // falls as the total grows, from 200 through 120 to 80.
        gain = 80 * std::floor(total_score / 40 - 1);
    } else if (total_score >= 40) {
        gain = 80;
    } else if (total_score >= 5) {
        gain = 120;
    }
    return gain + (is_1v3 ? 200 : 0);
}

Exp title_for_level(Exp level) {
    Exp title = 0;
    for (Exp reach = 10; reach <= level; reach *= 2) {
        ++title;
        // Stops before doubling could pass the level, and so before it could overflow near the top
        // of Exp. Level 45 counts 10, 20 and 40: title 3.
        if (reach > level / 2) break;
    }
    return title;
}

Exp title_within(Exp level, Exp last_title) { return std::min(title_for_level(level), std::max<Exp>(last_title, 0)); }

std::size_t shown_title_index(Exp title_level, std::size_t count) {
    // Tested before the cast, which would turn a negative level into a huge index. An empty list
    // also gives 0, so the caller must not index one.
    if (count == 0 || title_level <= 0) return 0;
    return std::min(static_cast<std::size_t>(title_level), count - 1);
}

RoundUpdate apply_round(const Progress& before, const Round& round, const Tuning& tuning) {
    RoundUpdate update{before};
    Progress& p = update.progress;
    const Exp scalar = exp_scalar(p.level, tuning.level_unit);
    p.next_level_exp = next_level_exp(p.level, tuning.level_unit);

    // The cap applies after the extra for playing alone; comparing in double keeps a huge
    // round total from overflowing.
    const Exp gain = static_cast<Exp>(
        std::min(base_gain(round.won, round.total_score, round.is_1v3), static_cast<double>(tuning.gain_cap)));
    if (round.won) {
        ++p.winning_rounds;
        update.best_raised = round.total_score > p.best_winning_score;
        if (update.best_raised) p.best_winning_score = round.total_score;
    } else {
        ++p.losing_rounds;
        // The largest total among lost rounds, compared as the best score is.
        update.worst_raised = round.total_score > p.worst_losing_score;
        if (update.worst_raised) p.worst_losing_score = round.total_score;
    }

    update.award = (gain * round.num_user + tuning.bonus) * scalar + tuning.ad_bonus;
    const Exp gathered = p.exp + update.award;
    p.exp = gathered;
    // One award can complete several levels. At level 1 and unit 200, 350 + 200 = 550 passes 400:
    // level 2, 150 left, next threshold 600.
    while (p.exp >= p.next_level_exp) {
        ++p.level;
        p.exp -= p.next_level_exp;
        p.next_level_exp = next_level_exp(p.level, tuning.level_unit);
    }
    // Each level gained took a positive amount away, so less left than gathered means the loop
    // ran.
    update.level_up = p.exp < gathered;

    const Exp title = title_within(p.level, tuning.last_title);
    // A stored title above the curve's is kept: titles are raised here, not lowered.
    if (p.title_level < title) {
        update.title_up = true;
        p.title_level = title;
    }
    return update;
}

}  // namespace quorv::core::progression
