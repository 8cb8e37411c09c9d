/*
 * Finds the winner of a trick by keeping a running best play. TrickStanding fixes the lead's
 * pattern and strength at construction, and each response added must match that structure and beat
 * the best strength. Strengths are comparable because lead and responses are measured by the rule
 * of the lead's pattern.
 */
#include "core/rules/winner.hpp"

#include <algorithm>
#include <string_view>

namespace quorv::rules {

namespace {

int top_value(std::span<const Card> cards, const TrumpRules& rules) {
    if (cards.empty()) throw RuleError("an empty list of cards has no top value");
    int top = rules.value(cards.front());
    for (Card card : cards.subspan(1)) top = std::max(top, rules.value(card));
    return top;
}

// The decision rests on the text from pattern_name, so rewording those names can change how
// flushes are ranked.
bool names_tractors(Pattern pattern) {
    return pattern_name(pattern).find("tractor") != std::string_view::npos;
}
bool names_pairs(Pattern pattern) { return pattern_name(pattern).find("pairs") != std::string_view::npos; }

}  // namespace

int play_strength(Pattern lead_pattern, std::span<const Card> cards, const TrumpRules& rules) {
    if (!is_flush(lead_pattern)) return top_value(cards, rules);
    // Tractors are tested before pairs, so a flush whose name has both is ranked by the highest
    // card in its tractors, and a higher loose pair or single adds nothing.
    if (names_tractors(lead_pattern)) {
        PairStructure structure = find_pairs_tractors(cards, rules);
        int strength = 0;
        for (Tractor tractor : structure.tractors()) {
            strength = std::max(strength, top_value(structure.cards_of(tractor), rules));
        }
        return strength;
    }
    if (names_pairs(lead_pattern)) return top_value(find_pairs_tractors(cards, rules).pairs(), rules);
    return top_value(cards, rules);
}

namespace {

// Runs inside the initializer list, so an empty lead throws before its pattern is detected.
std::span<const Card> checked_lead(std::span<const Card> lead) {
    if (lead.empty()) throw RuleError("a lead without cards has no winner");
    return lead;
}

}  // namespace

TrickStanding::TrickStanding(std::span<const Card> lead, const TrumpRules& rules)
    : rules_(rules),
      lead_pattern_(detect_pattern(checked_lead(lead), rules)),
      matcher_(lead_pattern_, lead, rules),
      best_value_(play_strength(lead_pattern_, lead, rules)) {}

std::optional<int> TrickStanding::strength_if_it_takes(std::span<const Card> response) const {
    if (response.empty() || !matcher_.matches(response)) return std::nullopt;
    int strength = play_strength(lead_pattern_, response, rules_);
    // An equal strength does not take the trick: with matching plays of 8, 11 and 11, position 1
    // wins.
    if (strength <= best_value_) return std::nullopt;
    return strength;
}

bool TrickStanding::taken_by(std::span<const Card> response) const {
    return strength_if_it_takes(response).has_value();
}

void TrickStanding::add(std::span<const Card> response) {
    if (std::optional<int> strength = strength_if_it_takes(response)) {
        best_value_ = *strength;
        // plays_ starts at 1 for the lead, so before the increment it is the position of this
        // response. Losing responses must be counted too, or later positions would shift.
        best_ = plays_;
    }
    ++plays_;
}

std::size_t winning_play(std::span<const Cards> plays, const TrumpRules& rules) {
    if (plays.empty()) throw RuleError("a trick without plays has no winner");
    TrickStanding standing(plays.front(), rules);
    for (const Cards& response : plays.subspan(1)) standing.add(response);
    return standing.best();
}

}  // namespace quorv::rules
