#include "core/bots/lead_search.hpp"

#include <vector>

#include "core/bots/card_tally.hpp"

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
    if (pattern == Pattern::Tractor && candidate_count >= 6 && has_red) return false;
    if (pattern == Pattern::Pairs && (has_red || has_black)) {
        bool no_trump_suit = bot.trump.settings().kind == rules::TrumpSuitKind::NoTrumpSuit;
        return no_trump_suit && candidate_count < 4;
    }
    return true;
}

// Walks the combinations of one size in lexicographic order of positions. A prefix whose
// cards already span two effective suits, or (for tractors) hold a card three times, has no
// qualifying completion, so it is passed over whole; the first hit stays the same.
class CombinationSearch {
public:
    CombinationSearch(const BotView& bot, std::span<const Card> candidates, Pattern pattern, std::size_t size)
        : bot_(bot), candidates_(candidates), pattern_(pattern), size_(size) {
        chosen_.reserve(size);
    }

    std::optional<Cards> run() {
        if (extend(0)) return chosen_;
        return std::nullopt;
    }

private:
    bool extend(std::size_t from) {
        if (chosen_.size() == size_) return qualifies();
        std::size_t missing = size_ - chosen_.size();
        for (std::size_t i = from; i + missing <= candidates_.size(); ++i) {
            Card card = candidates_[i];
            if (!chosen_.empty() && bot_.trump.effective_suit(card) != bot_.trump.effective_suit(chosen_.front())) {
                continue;
            }
            if (pattern_ == Pattern::Tractor && copies_chosen(card) >= 2) continue;
            chosen_.push_back(card);
            if (extend(i + 1)) return true;
            chosen_.pop_back();
        }
        return false;
    }

    [[nodiscard]] int copies_chosen(Card card) const {
        int copies = 0;
        for (Card c : chosen_) copies += c == card ? 1 : 0;
        return copies;
    }

    [[nodiscard]] bool qualifies() const {
        return rules::detect_pattern(chosen_, bot_.trump) == pattern_ &&
               is_joker_combination_allowed(bot_, chosen_, pattern_, candidates_.size());
    }

    const BotView& bot_;
    std::span<const Card> candidates_;
    Pattern pattern_;
    std::size_t size_;
    Cards chosen_;
};

}  // namespace

std::optional<Cards> try_play_pattern(const BotView& bot, std::span<const Card> candidates, Pattern pattern) {
    for (std::size_t size : {6U, 4U, 2U}) {
        // A pair has two cards and a tractor at least four: other sizes never qualify.
        if (pattern == Pattern::Pairs && size != 2) continue;
        if (pattern == Pattern::Tractor && size < 4) continue;
        if (auto found = CombinationSearch(bot, candidates, pattern, size).run()) return found;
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
