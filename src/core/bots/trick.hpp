#pragma once
// A trick as the bots see it: the plays so far with their seats, the lead first.
#include <span>
#include <vector>

#include "core/rules/card.hpp"
#include "core/rules/trump.hpp"

namespace quorv::bots {

struct TrickEntry {
    long player = 0;
    rules::Cards cards;
};
using Trick = std::vector<TrickEntry>;

// The seat of the play that currently takes the trick.
long trick_winner(std::span<const TrickEntry> trick, const rules::TrumpRules& trump);

// The points of every card played to the trick.
int trick_points(std::span<const TrickEntry> trick);

}  // namespace quorv::bots
