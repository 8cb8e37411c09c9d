#pragma once
// Which cards of a follower's hand can answer a lead.
#include <cstdint>
#include <span>

#include "core/log/log_sink.hpp"
#include "core/rules/pattern.hpp"

namespace quorv::rules {

enum class FollowTag : std::uint8_t { None, Enough, Shorter };

struct FollowMatch {
    FollowTag tag = FollowTag::None;
    bool matched = false;  // the truth value after Enough and None
    int count = 0;         // the number of cards of the lead's suit after Shorter
    Cards candidates;
};

// Every choice of `count` entries of `pool` (in lexicographic order of positions, each in
// pool order) that matches the lead exactly, joined into one list.
Cards matching_combinations(std::span<const Card> pool, std::size_t count, const ExactMatcher& matcher);

// Writes one debug line to `log`. Throws RuleError for an empty lead.
FollowMatch find_matching_pattern(std::span<const Card> hand, std::span<const Card> lead, const TrumpRules& rules,
                                  core::LogSink& log);

}  // namespace quorv::rules
