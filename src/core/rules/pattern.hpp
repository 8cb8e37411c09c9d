#pragma once
// Naming the structure of a play, and whether a response has exactly the lead's structure.
#include <optional>
#include <span>
#include <string_view>

#include "core/rules/pairs.hpp"

namespace quorv::rules {

enum class Pattern : std::uint8_t {
    Invalid,
    Single,
    Junk,
    Pairs,
    Tractor,
    FlushSinglesOnly,
    FlushPairsOnly,
    FlushTractorsOnly,
    FlushPairsTractors,
    FlushSinglesPairs,
    FlushSinglesTractors,
    FlushSinglesPairsTractors,
};

std::string_view pattern_name(Pattern pattern);
std::optional<Pattern> pattern_from_name(std::string_view name);
constexpr bool is_flush(Pattern pattern) { return pattern >= Pattern::FlushSinglesOnly; }

// The pattern of a play of one effective suit with at least two cards, from its pairs and
// tractors and whether some card of it is held once.
Pattern classify(const PairStructure& structure, bool has_singles);

Pattern detect_pattern(std::span<const Card> cards, const TrumpRules& rules);
bool is_valid_lead(std::span<const Card> cards, const TrumpRules& rules);

// Whether the follower's tractors can answer every lead tractor with a piece of the same
// length (false when the lead has no tractor).
bool has_tractor_cut(const PairStructure& lead, const PairStructure& response);

// Tests responses against one lead. The lead pattern is given as a name, since callers may
// pass any text; a name that is no pattern matches nothing past the size and suit tests.
class ExactMatcher {
public:
    ExactMatcher(std::optional<Pattern> lead_pattern, std::span<const Card> lead, const TrumpRules& rules);
    // Throws RuleError when the lead and the response are both empty.
    [[nodiscard]] bool matches(std::span<const Card> response) const;
    [[nodiscard]] std::optional<Pattern> lead_pattern() const { return lead_pattern_; }
    [[nodiscard]] const TrumpRules& rules() const { return rules_; }

private:
    [[nodiscard]] bool matches_structure(std::span<const Card> response) const;

    std::optional<Pattern> lead_pattern_;
    std::span<const Card> lead_;
    const TrumpRules& rules_;
    std::optional<EffectiveSuit> lead_suit_;
    std::optional<PairStructure> lead_structure_;  // only for flush leads that look at structure
};

bool is_exact_pattern_match(std::optional<Pattern> lead_pattern, std::span<const Card> lead,
                            std::span<const Card> response, const TrumpRules& rules);

}  // namespace quorv::rules
