#pragma once
// Who takes a trick: only responses with exactly the lead's structure count, and a response
// takes the trick only when it is strictly stronger than the best play so far.
#include <optional>
#include <span>
#include <vector>

#include "core/rules/pattern.hpp"

namespace quorv::rules {

// The strength of a play under the rule that the lead's pattern chooses.
int play_strength(Pattern lead_pattern, std::span<const Card> cards, const TrumpRules& rules);

// The best play of a trick so far, which each later response is tested against.
class TrickStanding {
public:
    // Throws RuleError for a lead without cards. `lead` must outlive the standing.
    TrickStanding(std::span<const Card> lead, const TrumpRules& rules);
    // Whether `response`, played next, takes the trick: it has the lead's structure and is
    // strictly stronger than the best play so far.
    [[nodiscard]] bool taken_by(std::span<const Card> response) const;
    // Records the next play of the trick.
    void add(std::span<const Card> response);
    // The position of the best play so far, the lead being 0.
    [[nodiscard]] std::size_t best() const { return best_; }

private:
    [[nodiscard]] std::optional<int> strength_if_it_takes(std::span<const Card> response) const;

    const TrumpRules& rules_;
    Pattern lead_pattern_;
    ExactMatcher matcher_;
    int best_value_ = 0;
    std::size_t best_ = 0;
    std::size_t plays_ = 1;
};

// The position of the winning play among the plays of a trick (one to four, the lead
// first). Throws RuleError for a trick without plays or a lead without cards.
std::size_t winning_play(std::span<const Cards> plays, const TrumpRules& rules);

}  // namespace quorv::rules
