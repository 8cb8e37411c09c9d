/*
 * Judges a trick by feeding its plays in order into a running standing that starts from the lead,
 * and adds up the points of its cards.
 */
#include "core/bots/trick.hpp"

#include "core/rules/winner.hpp"

namespace quorv::bots {

long trick_winner(std::span<const TrickEntry> trick, const rules::TrumpRules& trump) {
    if (trick.empty()) throw rules::RuleError("a trick without plays has no winner");
    rules::TrickStanding standing(trick.front().cards, trump);
    for (const TrickEntry& entry : trick.subspan(1)) standing.add(entry.cards);
    // Plays were added in trick order, so the standing's index, 0 for the lead, picks the matching
    // entry.
    return trick[standing.best()].player;
}

int trick_points(std::span<const TrickEntry> trick) {
    int points = 0;
    for (const TrickEntry& entry : trick) points += rules::points_of(entry.cards);
    return points;
}

}  // namespace quorv::bots
