#pragma once
// Combinations of cards that may form a pair or a tractor, walked in lexicographic order of
// positions without building the ones that cannot.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

#include "core/rules/pattern.hpp"

namespace quorv::rules {

// Walks the combinations of `size` of `cards` (positions in lexicographic order, the cards'
// order kept) that may form `pattern`, Pairs or Tractor, and calls `visit(combination)` for
// each; `visit` returns true to stop the walk, and the walk then returns true. A play of either
// pattern lies in one effective suit and holds each of its cards at least twice; a pair is one
// card, a tractor two or three cards of distinct values that fall one by one. Prefixes that
// cannot complete to such a play are passed over whole, so the visits are those of the full
// walk that could match, in the same order. At most `max_copies` copies of a card join a
// combination. Sizes from 1 to kMaxSize (covers()); every card must have a value (has_value).
class PairSearch {
public:
    PairSearch(std::span<const Card> cards, std::size_t size, Pattern pattern, int max_copies, const TrumpRules& rules)
        : cards_(cards), size_(size), max_copies_(max_copies), rules_(rules),
          max_distinct_(pattern == Pattern::Pairs ? 1 : std::min<std::size_t>(3, size / 2)),
          distinct_values_(pattern == Pattern::Tractor) {
        for (std::size_t i = 0; i < cards.size(); ++i) last_position_[cards[i].code()] = i;
    }

    static constexpr std::size_t kMaxSize = 16;
    static constexpr bool covers(std::size_t size) { return size > 0 && size <= kMaxSize; }

    template <typename Visit>
    bool run(Visit&& visit) {
        if (!covers(size_) || size_ > cards_.size()) return false;
        return extend(0, visit);
    }

private:
    template <typename Visit>
    bool extend(std::size_t from, Visit& visit) {
        if (chosen_count_ == size_) return visit(std::span<const Card>(chosen_.data(), chosen_count_));
        std::size_t missing = size_ - chosen_count_;
        if (open_count_ > missing) return false;  // each card chosen once needs another copy
        for (std::size_t i = from; i + missing <= cards_.size(); ++i) {
            Card card = cards_[i];
            if (chosen_count_ > 0 && rules_.effective_suit(card) != suit_) continue;
            if (!open_cards_stay_reachable(i, card)) return false;  // so do all later positions
            int copies = copies_[card.code()];
            if (copies >= max_copies_) continue;
            if (copies == 0 && !may_open(card, i)) continue;
            choose(card);
            if (extend(i + 1, visit)) return true;
            unchoose(card);
        }
        return false;
    }

    // Passing position i by without picking its card: every card chosen once, other than
    // `picked`, still needs a copy after i.
    [[nodiscard]] bool open_cards_stay_reachable(std::size_t i, Card picked) const {
        for (std::size_t k = 0; k < distinct_count_; ++k) {
            Card open = distinct_[k];
            if (copies_[open.code()] == 1 && open != picked && last_position_[open.code()] <= i) return false;
        }
        return true;
    }

    // Whether a card not chosen yet may join: a later copy of it exists, there is room for
    // another card, and for a tractor its value is new and close enough to the others'.
    [[nodiscard]] bool may_open(Card card, std::size_t i) const {
        if (last_position_[card.code()] <= i) return false;
        if (distinct_count_ + 1 > max_distinct_) return false;
        if (!distinct_values_ || distinct_count_ == 0) return true;
        int value = rules_.value(card);
        int low = value;
        int high = value;
        for (std::size_t k = 0; k < distinct_count_; ++k) {
            int other = rules_.value(distinct_[k]);
            if (other == value) return false;
            low = std::min(low, other);
            high = std::max(high, other);
        }
        return static_cast<std::size_t>(high - low) < max_distinct_;
    }

    void choose(Card card) {
        if (chosen_count_ == 0) suit_ = rules_.effective_suit(card);
        chosen_[chosen_count_++] = card;
        int copies = copies_[card.code()]++;
        if (copies == 0) {
            distinct_[distinct_count_++] = card;
            ++open_count_;
        } else if (copies == 1) {
            --open_count_;
        }
    }

    void unchoose(Card card) {
        --chosen_count_;
        int copies = --copies_[card.code()];
        if (copies == 0) {
            --distinct_count_;
            --open_count_;
        } else if (copies == 1) {
            ++open_count_;
        }
    }

    std::span<const Card> cards_;
    std::size_t size_;
    int max_copies_;
    const TrumpRules& rules_;
    std::size_t max_distinct_;
    bool distinct_values_;
    EffectiveSuit suit_{};
    std::array<Card, kMaxSize> chosen_{};
    std::size_t chosen_count_ = 0;
    std::array<Card, kMaxSize> distinct_{};  // the chosen cards, each once
    std::size_t distinct_count_ = 0;
    std::size_t open_count_ = 0;  // distinct cards chosen once
    std::array<std::uint8_t, kCardKinds> copies_{};
    std::array<std::size_t, kCardKinds> last_position_{};
};

}  // namespace quorv::rules
