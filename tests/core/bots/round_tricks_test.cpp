/*
 * Plays out whole hands with play_tricks and checks the winner, the attack score and the order of
 * play. table builds the four seats, and a RecordingLog catches the lines written during play,
 * which round_lines reduces to plays and trick results. The first test compares these lines with
 * fixed texts. The second replays them with its own bookkeeping and compares the outcome with the
 * returned RoundTricks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "core/bots/round_tricks.hpp"
#include "core/rules/card.hpp"
#include "core/rules/trump.hpp"
#include "tests/core/bots/bot_fixture.hpp"
#include "tests/core/rules/recording_log.hpp"

namespace quorv::bots {
namespace {

using rules::testing::RecordingLog;
using testing::cards;

const rules::TrumpSettings kHearts = rules::TrumpSettings::with_suit(rules::Suit::Hearts);

// Four seats with their ids, partners across the table, hearts trump and rank 7.
std::array<BotView, kTableSeats> table(const std::array<rules::Cards, kTableSeats>& hands) {
    std::array<BotView, kTableSeats> seats;
    for (long seat = 0; seat < kTableSeats; ++seat) {
        BotView& view = seats[static_cast<std::size_t>(seat)];
        view.player_id = seat;
        // The modulo wraps around the table: seat 3 gets (3 + 2) % 4 = 1.
        view.partner_id = {(seat + 2) % kTableSeats};
        view.hand = hands[static_cast<std::size_t>(seat)];
        view.trump = rules::TrumpRules(kHearts);
    }
    return seats;
}

// The lines of the plays and trick results, without the bots' own reasoning lines.
std::vector<std::string> round_lines(const RecordingLog& log) {
    std::vector<std::string> lines;
    std::copy_if(log.lines.begin(), log.lines.end(), std::back_inserter(lines), [](const std::string& line) {
        // Starting with "Player " is not enough, so a play must also contain " plays: ".
        return line.starts_with("Winner: ") || (line.starts_with("Player ") && line.find(" plays: ") != std::string::npos);
    });
    return lines;
}

// One card per seat leaves the bots no choice. The two of hearts wins as the only trump and takes
// 5 + 10 + 10 = 25 points.
TEST(PlayTricks, OneForcedTrickTakenByTheOnlyTrump) {
    struct Case {
        long starting_player;
        std::vector<long> attack_team;
        int attack_score;
        std::vector<std::string> lines;
    };
    const std::string winner_line = "Winner: Player 3, Score in trick: 25";
    for (const Case& c : {
             // The same trick is scored from both sides: seat 3 belongs to the attack {1, 3},
             // which gets 25, but not to {0, 2}, which gets 0. The starting player only changes
             // the order of the lines.
             Case{0, {1, 3}, 25,
                  {"Player 0 plays: [('5', '♠')]", "Player 1 plays: [('K', '♠')]", "Player 2 plays: [('10', '♠')]",
                   "Player 3 plays: [('2', '♥')]", winner_line}},
             Case{2, {0, 2}, 0,
                  {"Player 2 plays: [('10', '♠')]", "Player 3 plays: [('2', '♥')]", "Player 0 plays: [('5', '♠')]",
                   "Player 1 plays: [('K', '♠')]", winner_line}},
         }) {
        // Seats are built anew for each case, because play_tricks empties the hands.
        auto seats = table({cards("5♠"), cards("K♠"), cards("10♠"), cards("2♥")});
        RecordingLog log;
        RoundTricks round = play_tricks(seats, rules::TrumpRules(kHearts), c.starting_player, c.attack_team, log);
        EXPECT_EQ(round.last_winner, 3);
        EXPECT_EQ(round.attack_score, c.attack_score);
        EXPECT_EQ(round_lines(log), c.lines);
        for (const BotView& seat : seats) EXPECT_TRUE(seat.hand.empty());
    }
}

TEST(PlayTricks, TheTakerLeadsTheNextTrickAndTheAttackKeepsWhatItTook) {
    rules::Cards deck = rules::create_deck();
    std::mt19937 shuffle_source(20240611);
    std::shuffle(deck.begin(), deck.end(), shuffle_source);
    std::array<rules::Cards, kTableSeats> hands;
    int points_in_hands = 0;
    for (std::size_t seat = 0; seat < kTableSeats; ++seat) {
        // Seat 1 receives cards 25 to 49 of the shuffled deck, and so on. The points are added up
        // now, as the hands are empty after play.
        hands[seat].assign(deck.begin() + static_cast<long>(seat) * 25, deck.begin() + static_cast<long>(seat + 1) * 25);
        points_in_hands += rules::points_of(hands[seat]);
    }
    auto seats = table(hands);
    const std::vector<long> attack_team = {0, 2};
    RecordingLog log;
    RoundTricks round = play_tricks(seats, rules::TrumpRules(kHearts), 1, attack_team, log);

    // The replay must begin with the starting player passed to play_tricks above.
    long leader = 1;
    int seat_in_trick = 0;
    int plays = 0;
    int all_points = 0;
    int attack_points = 0;
    long last_winner = -1;
    for (const std::string& line : round_lines(log)) {
        if (line.starts_with("Winner: Player ")) {
            // A result may come only after all four seats have played.
            ASSERT_EQ(seat_in_trick, kTableSeats) << line;
            // "Winner: Player " is 15 characters long, and stol stops at the comma after the seat
            // number. The points are the text after the last space.
            last_winner = std::stol(line.substr(15));
            const int points = std::stoi(line.substr(line.rfind(' ') + 1));
            all_points += points;
            // The attack team is {0, 2}, so an even seat number means the attack took the trick.
            if (last_winner % 2 == 0) attack_points += points;
            leader = last_winner;
            seat_in_trick = 0;
        } else {
            // The number starts after the 7 characters of "Player ". With seat 3 leading, the
            // expected order is 3, 0, 1, 2.
            EXPECT_EQ(std::stol(line.substr(7)), (leader + seat_in_trick) % kTableSeats) << line;
            ++seat_in_trick;
            ++plays;
        }
    }
    EXPECT_EQ(seat_in_trick, 0);  // no play after the last trick
    // The number of tricks is not fixed, as a play may hold several cards. Two tricks are the
    // least that show the lead passing on.
    EXPECT_GE(plays, kTableSeats * 2);
    // Every dealt point must turn up in exactly one trick result.
    EXPECT_EQ(all_points, points_in_hands);
    EXPECT_EQ(round.attack_score, attack_points);
    EXPECT_EQ(round.last_winner, last_winner);
    for (const BotView& seat : seats) EXPECT_TRUE(seat.hand.empty());
}

}  // namespace
}  // namespace quorv::bots
