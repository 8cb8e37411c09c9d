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

bool names_tractors(Pattern pattern) {
    return pattern_name(pattern).find("tractor") != std::string_view::npos;
}
bool names_pairs(Pattern pattern) { return pattern_name(pattern).find("pairs") != std::string_view::npos; }

}  // namespace

int play_strength(Pattern lead_pattern, std::span<const Card> cards, const TrumpRules& rules) {
    if (!is_flush(lead_pattern)) return top_value(cards, rules);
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

std::size_t winning_play(std::span<const Cards> plays, const TrumpRules& rules) {
    if (plays.empty()) throw RuleError("a trick without plays has no winner");
    const Cards& lead = plays.front();
    if (lead.empty()) throw RuleError("a lead without cards has no winner");
    const Pattern lead_pattern = detect_pattern(lead, rules);
    std::size_t best = 0;
    int best_value = play_strength(lead_pattern, lead, rules);
    const ExactMatcher matcher(lead_pattern, lead, rules);
    for (std::size_t i = 1; i < plays.size(); ++i) {
        if (plays[i].empty() || !matcher.matches(plays[i])) continue;
        int value = play_strength(lead_pattern, plays[i], rules);
        if (value > best_value) {
            best_value = value;
            best = i;
        }
    }
    return best;
}

}  // namespace quorv::rules
