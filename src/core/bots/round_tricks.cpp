/*
 * Runs tricks until a hand is empty, carrying the seat to lead from one trick to the next in
 * last_winner. Within a trick each seat sees the plays before its own, and its cards leave its
 * hand before the next seat moves. Points are added to the attack score only when the trick's
 * winner is on the attacking team.
 */
#include "core/bots/round_tricks.hpp"

#include <algorithm>
#include <string>

#include "core/bots/bot_play.hpp"
#include "core/bots/card_tally.hpp"
#include "core/bots/play_steps.hpp"
#include "core/bots/trick.hpp"

namespace quorv::bots {

namespace {

bool every_hand_holds_cards(std::span<const BotView, kTableSeats> seats) {
    return std::all_of(seats.begin(), seats.end(), [](const BotView& seat) { return !seat.hand.empty(); });
}

bool contains(std::span<const long> seats, long seat) { return std::find(seats.begin(), seats.end(), seat) != seats.end(); }

}  // namespace

RoundTricks play_tricks(std::span<BotView, kTableSeats> seats, const rules::TrumpRules& trump, long starting_player,
                        std::span<const long> attack_team, core::LogSink& log) {
    RoundTricks round;
    // This is both the first leader and the result if a hand is empty from the start. It must be a
    // valid seat, as it leads to an index into seats.
    round.last_winner = starting_player;
    Trick trick;
    trick.reserve(kTableSeats);
    while (every_hand_holds_cards(seats)) {
        trick.clear();
        for (int i = 0; i < kTableSeats; ++i) {
            // After a win by seat 2 the order is 2, 3, 0, 1.
            long player = (round.last_winner + i) % kTableSeats;
            BotView& seat = seats[static_cast<std::size_t>(player)];
            TurnChoice choice = play_turn(seat, trick, log);
            // Every later play is cut to the lead's count, as a player could offer more.
            if (!trick.empty() && choice.cards.size() > trick.front().cards.size()) {
                // The cut comes before the removal from the hand, so the cards dropped from the
                // end stay with the player.
                choice.cards.resize(trick.front().cards.size());
            }
            // Once set, a seat's flag stays set for the round.
            round.used_evaluator[static_cast<std::size_t>(player)] |= choice.used_evaluator;
            remove_cards_once_in_place(seat.hand, choice.cards);  // the first copy of each
            log_lazily(log, core::LogLevel::Debug, [&] {
                return "Player " + std::to_string(player) + " plays: " + rules::cards_repr(choice.cards);
            });
            // The move comes last because the removal and the log line still read the cards.
            trick.push_back({player, std::move(choice.cards)});
        }
        int score = trick_points(trick);
        long winner = trick_winner(trick, trump);
        log_lazily(log, core::LogLevel::Debug, [&] {
            return "Winner: Player " + std::to_string(winner) + ", Score in trick: " + std::to_string(score);
        });
        if (contains(attack_team, winner)) round.attack_score += score;
        round.last_winner = winner;
    }
    return round;
}

}  // namespace quorv::bots
