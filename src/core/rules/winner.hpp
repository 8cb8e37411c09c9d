#pragma once
// Who takes a trick: only responses with exactly the lead's structure count, and a response
// takes the trick only when it is strictly stronger than the best play so far.
#include <span>
#include <vector>

#include "core/rules/pattern.hpp"

namespace quorv::rules {

// The strength of a play under the rule that the lead's pattern chooses.
int play_strength(Pattern lead_pattern, std::span<const Card> cards, const TrumpRules& rules);

// The position of the winning play among the plays of a trick (one to four, the lead
// first). Throws RuleError for a trick without plays or a lead without cards.
std::size_t winning_play(std::span<const Cards> plays, const TrumpRules& rules);

}  // namespace quorv::rules
