#include "core/bots/lead_search.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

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

// Walks the combinations of one size in lexicographic order of positions. Only prefixes that
// can still complete to the pattern are followed, so the first hit stays the same: a pair or a
// tractor holds each of its cards exactly twice, all of one effective suit, and a tractor's
// cards have distinct values that fall one by one (at most size / 2 of them, spanning less).
class CombinationSearch {
public:
    CombinationSearch(const BotView& bot, std::span<const Card> candidates, Pattern pattern, std::size_t size)
        : bot_(bot), candidates_(candidates), pattern_(pattern), size_(size) {
        for (std::size_t i = 0; i < candidates.size(); ++i) last_position_[candidates[i].code()] = i;
    }

    std::optional<Cards> run() {
        if (extend(0)) return Cards(chosen_.begin(), chosen_.begin() + static_cast<std::ptrdiff_t>(size_));
        return std::nullopt;
    }

private:
    bool extend(std::size_t from) {
        if (chosen_count_ == size_) return qualifies();
        std::size_t missing = size_ - chosen_count_;
        // Each card chosen once needs its second copy in a later slot.
        if (open_count_ > missing) return false;
        for (std::size_t i = from; i + missing <= candidates_.size(); ++i) {
            Card card = candidates_[i];
            if (chosen_count_ > 0 && bot_.trump.effective_suit(card) != suit_) continue;
            if (!open_cards_stay_reachable(i, card)) return false;  // so do all later positions
            int copies = copies_[card.code()];
            if (copies >= 2) continue;
            if (copies == 0 && !may_open(card, i)) continue;
            choose(card);
            if (extend(i + 1)) return true;
            unchoose(card);
        }
        return false;
    }

    // Passing position i by without picking its card: every open card other than `picked`
    // still needs a copy after i.
    [[nodiscard]] bool open_cards_stay_reachable(std::size_t i, Card picked) const {
        for (std::size_t k = 0; k < distinct_count_; ++k) {
            Card open = distinct_[k];
            if (copies_[open.code()] == 1 && open != picked && last_position_[open.code()] <= i) return false;
        }
        return true;
    }

    // Whether a card not chosen yet may join: a later copy of it exists, there is room for
    // another pair, and for a tractor its value is new and close enough to the others.
    [[nodiscard]] bool may_open(Card card, std::size_t i) const {
        if (last_position_[card.code()] <= i) return false;
        if (distinct_count_ + 1 > size_ / 2) return false;
        if (pattern_ != Pattern::Tractor || distinct_count_ == 0) return true;
        if (!bot_.trump.has_value(card)) return true;  // left to the full test
        int value = bot_.trump.value(card);
        int low = value;
        int high = value;
        for (std::size_t k = 0; k < distinct_count_; ++k) {
            if (!bot_.trump.has_value(distinct_[k])) return true;
            int other = bot_.trump.value(distinct_[k]);
            if (other == value) return false;
            low = std::min(low, other);
            high = std::max(high, other);
        }
        return static_cast<std::size_t>(high - low) < size_ / 2;
    }

    void choose(Card card) {
        if (chosen_count_ == 0) suit_ = bot_.trump.effective_suit(card);
        chosen_[chosen_count_++] = card;
        if (copies_[card.code()]++ == 0) {
            distinct_[distinct_count_++] = card;
            ++open_count_;
        } else {
            --open_count_;
        }
    }

    void unchoose(Card card) {
        --chosen_count_;
        if (--copies_[card.code()] == 0) {
            --distinct_count_;
            --open_count_;
        } else {
            ++open_count_;
        }
    }

    [[nodiscard]] bool qualifies() const {
        std::span<const Card> chosen(chosen_.data(), chosen_count_);
        return rules::detect_pattern(chosen, bot_.trump) == pattern_ &&
               is_joker_combination_allowed(bot_, chosen, pattern_, candidates_.size());
    }

    const BotView& bot_;
    std::span<const Card> candidates_;
    Pattern pattern_;
    std::size_t size_;
    rules::EffectiveSuit suit_{};
    std::array<Card, 6> chosen_{};
    std::size_t chosen_count_ = 0;
    std::array<Card, 6> distinct_{};  // the chosen cards, each once
    std::size_t distinct_count_ = 0;
    std::size_t open_count_ = 0;  // distinct cards chosen once
    std::array<std::uint8_t, rules::kCardKinds> copies_{};
    std::array<std::size_t, rules::kCardKinds> last_position_{};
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
