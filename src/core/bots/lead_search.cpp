/*
 * Looks for a tractor or pair by trying combinations in the order the candidates arrive and
 * keeping the first that passes both the pattern test and the joker rules. That order is therefore
 * the caller's preference, which the two sorting helpers set to high or low cards first.
 */
#include "core/bots/lead_search.hpp"

#include "core/rules/pair_search.hpp"

namespace quorv::bots {

using rules::Card;
using rules::Cards;
using rules::Pattern;
using rules::Rank;

namespace {

bool is_joker_combination_allowed(const BotView& bot, std::span<const Card> combination, Pattern pattern,
                                  std::size_t candidate_count) {
    bool has_red = false;
    bool has_black = false;
    for (Card card : combination) {
        has_red = has_red || card == Card::red_joker();
        has_black = has_black || card == Card::black_joker();
    }
    // The count is of all candidates, not of the combination: a red joker may join a tractor among
    // five candidates but not among six. A black joker alone never bars a tractor.
    if (pattern == Pattern::Tractor && candidate_count >= 6 && has_red) return false;
    if (pattern == Pattern::Pairs && (has_red || has_black)) {
        bool no_trump_suit = bot.trump.settings().kind == rules::TrumpSuitKind::NoTrumpSuit;
        // A joker pair needs a game without a trump suit and at most three candidates.
        return no_trump_suit && candidate_count < 4;
    }
    return true;
}

}  // namespace

// Size goes before strength: a tractor of six low cards is returned before one of four high cards
// is tried.
std::optional<Cards> try_play_pattern(const BotView& bot, std::span<const Card> candidates, Pattern pattern) {
    for (std::size_t size : {6U, 4U, 2U}) {
        // A pair has two cards and a tractor at least four: other sizes never qualify.
        if (pattern == Pattern::Pairs && size != 2) continue;
        if (pattern == Pattern::Tractor && size < 4) continue;
        // Two copies of a card at most, as a hand of two decks holds them.
        std::optional<Cards> found;
        rules::PairSearch(candidates, size, pattern, 2, bot.trump).run([&](std::span<const Card> combination) {
            // Returning false moves on to the next combination; true ends the search with a copy
            // kept in found.
            if (rules::detect_pattern(combination, bot.trump) != pattern ||
                !is_joker_combination_allowed(bot, combination, pattern, candidates.size())) {
                return false;
            }
            found.emplace(combination.begin(), combination.end());
            return true;
        });
        if (found) return found;
    }
    return std::nullopt;
}

Cards strongest_first(const rules::TrumpRules& trump, std::span<const Card> cards) {
    Cards sorted(cards.begin(), cards.end());
    trump.sort_by_value_descending(sorted);
    return sorted;
}

Cards weakest_first(const rules::TrumpRules& trump, std::span<const Card> cards) {
    Cards sorted(cards.begin(), cards.end());
    trump.sort_by_value_ascending(sorted);
    return sorted;
}

}  // namespace quorv::bots
