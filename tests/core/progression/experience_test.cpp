/*
 * Checks the rules that turn a finished round into experience, levels, titles and counters. Most
 * tests build a Progress and a Round with the two helpers, pass them with a Tuning to apply_round
 * and compare the RoundUpdate, which holds the new progress, the award and flags for what rose.
 * The curve functions are also tested alone, mostly on both sides of each step. The expected
 * numbers follow from one another, so changing a curve affects the later tables too.
 */
#include "core/progression/experience.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace pg = quorv::core::progression;

namespace {

// The other fields keep their defaults, so a title or counter that matters has to be set by the
// caller.
pg::Progress at_level(pg::Exp level, pg::Exp exp = 0) {
    pg::Progress p;
    p.level = level;
    p.exp = exp;
    return p;
}

pg::Round round_of(bool won, double total, bool is_1v3 = false, pg::Exp num_user = 1) {
    return pg::Round{won, total, is_1v3, num_user};
}

}  // namespace

TEST(LevelCurve, NextLevelExpAndUsableUnit) {
    // The results equal (level + 1) x unit: 2 x 200 = 400, 11 x 200 = 2200 and 4 x 50 = 200.
    EXPECT_EQ(pg::next_level_exp(1, 200), 400);
    EXPECT_EQ(pg::next_level_exp(10, 200), 2200);
    EXPECT_EQ(pg::next_level_exp(3, 50), 200);
    struct Case { pg::Exp configured, usable; };
    // A unit of zero or less is replaced by 200; any positive one, even 1, is kept.
    for (const Case c : {Case{200, 200}, Case{1, 1}, Case{0, 200}, Case{-50, 200}}) {
        EXPECT_EQ(pg::usable_level_unit(c.configured), c.usable) << c.configured;
    }
}

TEST(LevelCurve, DesiredRoundsAndScalarSteps) {
    struct Case { pg::Exp level, rounds, scalar; };
    // Neighbouring levels stand on the two sides of a step. The scalar does not only rise: from
    // 144 to 148 it falls from 6 to 5 as the rounds go from 29 to 30, and at 149 it is 6 again.
    const Case cases[] = {
        {1, 11, 1}, {2, 11, 1}, {3, 11, 1}, {10, 13, 1}, {27, 17, 1}, {28, 17, 2}, {48, 20, 2}, {49, 20, 3},
        {75, 23, 3}, {76, 23, 4}, {107, 26, 4}, {108, 26, 5}, {143, 29, 5}, {144, 29, 6}, {148, 30, 5}, {149, 30, 6},
        {0, 10, 1}, {-3, 10, 1},  // levels that no record should hold still give a finite curve
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pg::desired_levelup_rounds(c.level), c.rounds) << "level " << c.level;
        EXPECT_EQ(pg::exp_scalar(c.level, 200), c.scalar) << "level " << c.level;
    }
}

TEST(RoundGain, WorkedRoundsAndBoundaries) {
    struct Case { bool won; double total; bool is_1v3; pg::Exp award; };
    // At level 1 the scalar is 1, so the table shows the plain gain. From a total of 80 up, each
    // full 40 adds 80: 520 is 11 steps above 80, so 12 x 80 = 960, and 560 would give 1040 but is
    // capped at 1000. Playing alone adds 200 to a win and 100 to a loss, as in 80 + 200 = 280 and
    // 40 + 100 = 140. The total of 1e300 doesn't fit an integer type and must still end at the
    // cap.
    const Case cases[] = {
        // the worked rounds at level 1
        {true, 85, false, 80}, {true, 120, false, 160}, {true, 0, false, 200}, {true, 50, true, 280},
        {false, 30, false, 40}, {false, 100, true, 140},
        // the steps of a won round
        {true, 80, false, 80}, {true, 79, false, 80}, {true, 119, false, 80}, {true, 159, false, 160},
        {true, 160, false, 240}, {true, 40, false, 80}, {true, 39, false, 120}, {true, 5, false, 120},
        {true, 4, false, 200}, {true, -20, false, 200},
        // the cap, also after the extra of playing alone; a tie keeps the gain
        {true, 520, false, 960}, {true, 560, false, 1000}, {true, 2000, false, 1000}, {true, 480, true, 1000},
        {true, 440, true, 1000}, {true, 400, true, 920}, {true, 1e300, false, 1000},
        {false, 500, false, 40},
    };
    for (const Case& c : cases) {
        const pg::RoundUpdate update = pg::apply_round(at_level(1), round_of(c.won, c.total, c.is_1v3), pg::Tuning{});
        EXPECT_EQ(update.award, c.award) << (c.won ? "won " : "lost ") << c.total << (c.is_1v3 ? " alone" : "");
    }
}

TEST(RoundGain, PlayersBonusScalarAndAdvertisementBonus) {
    struct Case { pg::Exp level; pg::Exp num_user; pg::Exp bonus; pg::Exp ad_bonus; pg::Exp cap; pg::Exp award; };
    const Case cases[] = {
        {1, 4, 0, 0, 1000, 320},      // 80 per human at the table
        {28, 1, 10, 0, 1000, 180},    // (80 + 10) * 2
        {28, 1, 0, 300, 1000, 460},   // the advertisement bonus is not scaled
        {49, 2, 5, 300, 1000, 795},   // (80 * 2 + 5) * 3 + 300
        {1, 1, 0, 0, 50, 50},         // a smaller cap
    };
    for (const Case& c : cases) {
        pg::Tuning tuning;
        tuning.bonus = c.bonus;
        tuning.ad_bonus = c.ad_bonus;
        tuning.gain_cap = c.cap;
        // A won round with a total of 85 gains 80 before any factor, so the differences between
        // rows come from the level, the players, the bonuses and the cap.
        const pg::RoundUpdate update = pg::apply_round(at_level(c.level), round_of(true, 85, false, c.num_user), tuning);
        EXPECT_EQ(update.award, c.award) << "level " << c.level;
    }
}

TEST(Levels, FillOneOrSeveralLevelsInOneRound) {
    struct Case { pg::Exp level, exp, ad_bonus; pg::Exp end_level, end_exp, end_next; bool level_up; };
    // Experience left over carries into the next level: 390 + 80 = 470, less 400, leaves 70 at
    // level 2. In the last row 100080 pays for levels 5 to 30, which cost 200 x (6 + ... + 31) =
    // 96200, and leaves 3880 at level 31.
    const Case cases[] = {
        {1, 0, 0, 1, 80, 400, false},
        {1, 390, 0, 2, 70, 600, true},
        {1, 320, 0, 2, 0, 600, true},      // exactly the level's experience
        {1, 319, 0, 1, 399, 400, false},
        {1, 0, 1000, 3, 80, 800, true},    // 1080: through level 1 (400) and level 2 (600)
        {5, 0, 100000, 31, 3880, 6400, true},
    };
    for (const Case& c : cases) {
        pg::Tuning tuning;
        tuning.ad_bonus = c.ad_bonus;
        const pg::RoundUpdate update = pg::apply_round(at_level(c.level, c.exp), round_of(true, 85), tuning);
        const pg::Progress& end = update.progress;
        EXPECT_EQ(end.level, c.end_level) << c.level << "/" << c.exp;
        EXPECT_EQ(end.exp, c.end_exp) << c.level << "/" << c.exp;
        EXPECT_EQ(end.next_level_exp, c.end_next) << c.level << "/" << c.exp;
        EXPECT_EQ(update.level_up, c.level_up) << c.level << "/" << c.exp;
        // Holds for each row: no level may be left full, or a level-up would have been missed.
        EXPECT_LT(end.exp, end.next_level_exp);
    }
}

TEST(Levels, StoredNextLevelExpIsReplacedByTheCurve) {
    pg::Progress before;  // the defaults hold 150
    // The lost round adds 40, and the limit comes from the curve at 400 instead of the stored 150.
    const pg::Progress after = pg::apply_round(before, round_of(false, 30), pg::Tuning{}).progress;
    EXPECT_EQ(after.next_level_exp, 400);
    EXPECT_EQ(after.exp, 40);
}

TEST(Levels, AnUnusableUnitMadeUsableEndsTheLoop) {
    pg::Tuning tuning;
    // A unit of 0 would make every level cost nothing, and experience could never fall below that.
    // The replacement of 200 gives the same result as the ordinary level 1 case.
    tuning.level_unit = pg::usable_level_unit(0);
    const pg::Progress end = pg::apply_round(at_level(1, 390), round_of(true, 85), tuning).progress;
    EXPECT_EQ(end.level, 2);
    EXPECT_EQ(end.exp, 70);
}

TEST(Titles, StepsOfTheTitleCurve) {
    struct Case { pg::Exp level, title; };
    // Title 1 starts at level 10 and each further title at twice the level before: 20, 40, 80,
    // 160, 320. The largest 64-bit number lies between 10 x 2^59 and 10 x 2^60, which gives title
    // 60; computing it must not overflow.
    const Case cases[] = {{1, 0}, {4, 0}, {5, 0}, {9, 0}, {10, 1}, {19, 1}, {20, 2}, {39, 2}, {40, 3},
                          {79, 3}, {80, 4}, {159, 4}, {160, 5}, {320, 6}, {0, 0}, {-7, 0},
                          {std::numeric_limits<pg::Exp>::max(), 60}};
    for (const Case& c : cases) EXPECT_EQ(pg::title_for_level(c.level), c.title) << "level " << c.level;
}

TEST(Titles, TitleUpFromLevelNineToTenAndNeverDown) {
    // Level 9 needs 10 x 200 = 2000, and 1990 + 80 passes it.
    const pg::RoundUpdate up = pg::apply_round(at_level(9, 1990), round_of(true, 85), pg::Tuning{});
    EXPECT_EQ(up.progress.level, 10);
    EXPECT_TRUE(up.level_up);
    EXPECT_TRUE(up.title_up);
    EXPECT_EQ(up.progress.title_level, 1);

    // Level 12 alone would give title 1. The higher stored title stays, and keeping it does not
    // count as a new one.
    pg::Progress high = at_level(12);
    high.title_level = 5;  // kept from the server, above what level 12 gives
    const pg::RoundUpdate kept = pg::apply_round(high, round_of(true, 85), pg::Tuning{});
    EXPECT_FALSE(kept.title_up);
    EXPECT_EQ(kept.progress.title_level, 5);
}

TEST(Titles, ALevelPastTheLastTitleKeepsTheLastOneAndCountsNoNewTitle) {
    pg::Tuning tuning;
    tuning.last_title = 12;
    // The curve puts level 50000 at title 13, since 10 x 2^12 = 40960 starts it, so it is already
    // one past the last title. Comparing the uncapped title with the stored 12 would announce a
    // new title after every round.
    for (const pg::Exp level : {pg::Exp{50'000}, pg::Exp{1'000'000'000}}) {
        pg::Progress at_last = at_level(level);
        at_last.title_level = 12;
        const pg::RoundUpdate update = pg::apply_round(at_last, round_of(true, 85), tuning);
        EXPECT_FALSE(update.title_up) << level;
        EXPECT_EQ(update.progress.title_level, 12) << level;
    }
    // Without a stored title the same level does count as a rise, but only up to 12.
    const pg::RoundUpdate reached = pg::apply_round(at_level(50'000), round_of(true, 85), tuning);
    EXPECT_TRUE(reached.title_up);
    EXPECT_EQ(reached.progress.title_level, 12);
    EXPECT_EQ(pg::title_within(9, 12), 0);
    EXPECT_EQ(pg::title_within(10, 0), 0);
}

TEST(Titles, ShownIndexStaysInsideTheList) {
    struct Case { pg::Exp stored; std::size_t count, shown; };
    // A stored title past the list shows the last entry and a negative one the first. An empty
    // list also gives 0, which is no valid index there.
    const Case cases[] = {{0, 10, 0}, {9, 10, 9}, {10, 10, 9}, {400, 10, 9}, {-1, 10, 0}, {3, 0, 0}};
    for (const Case& c : cases) EXPECT_EQ(pg::shown_title_index(c.stored, c.count), c.shown) << c.stored;
}

TEST(Counters, WinsLossesBestAndWorstScores) {
    pg::Progress before;
    before.winning_rounds = 3;
    before.losing_rounds = 2;
    before.best_winning_score = 120;
    before.worst_losing_score = 60;
    struct Case { bool won; double total; pg::Exp wins, losses; double best, worst; bool best_raised, worst_raised; };
    const Case cases[] = {
        {true, 130, 4, 2, 130, 60, true, false},
        {true, 120, 4, 2, 120, 60, false, false},
        {true, 90, 4, 2, 120, 60, false, false},
        {false, 75, 3, 3, 120, 75, false, true},  // the largest lost total is kept
        {false, 10, 3, 3, 120, 60, false, false},
    };
    // Each row starts from the same unchanged progress, so the expected counts don't build up:
    // wins are 3 + 1 and losses 2 + 1. Equalling the best score of 120 does not raise it.
    for (const Case& c : cases) {
        const pg::RoundUpdate update = pg::apply_round(before, round_of(c.won, c.total), pg::Tuning{});
        const pg::Progress& p = update.progress;
        EXPECT_EQ(p.winning_rounds, c.wins) << c.total;
        EXPECT_EQ(p.losing_rounds, c.losses) << c.total;
        EXPECT_EQ(p.best_winning_score, c.best) << c.total;
        EXPECT_EQ(p.worst_losing_score, c.worst) << c.total;
        EXPECT_EQ(update.best_raised, c.best_raised) << c.total;
        EXPECT_EQ(update.worst_raised, c.worst_raised) << c.total;
    }
}
