#include "core/bots/trick.hpp"

#include "core/rules/winner.hpp"

namespace quorv::bots {

long trick_winner(std::span<const TrickEntry> trick, const rules::TrumpRules& trump) {
    std::vector<rules::Cards> plays;
    plays.reserve(trick.size());
    for (const TrickEntry& entry : trick) plays.push_back(entry.cards);
    return trick[rules::winning_play(plays, trump)].player;
}

int trick_points(std::span<const TrickEntry> trick) {
    int points = 0;
    for (const TrickEntry& entry : trick) points += rules::points_of(entry.cards);
    return points;
}

}  // namespace quorv::bots
