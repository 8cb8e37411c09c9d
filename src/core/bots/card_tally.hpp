#pragma once
// Multisets of cards keyed by card, listing their cards in order of first appearance. Fixed
// size and no allocation: the evaluator builds one per play it judges.
#include <array>
#include <cstdint>
#include <span>

#include "core/rules/card.hpp"

namespace quorv::bots {

class CardTally {
public:
    CardTally() = default;
    explicit CardTally(std::span<const rules::Card> cards) {
        for (rules::Card card : cards) add(card);
    }

    // The tally of `cards` instead, clearing only what the last tally held.
    void assign(std::span<const rules::Card> cards) {
        for (std::size_t i = 0; i < distinct_; ++i) counts_[order_[i].code()] = 0;
        distinct_ = 0;
        for (rules::Card card : cards) add(card);
    }

    void add(rules::Card card, int copies = 1) {
        if (counts_[card.code()] == 0) order_[distinct_++] = card;
        counts_[card.code()] = static_cast<std::int16_t>(counts_[card.code()] + copies);
    }
    [[nodiscard]] int count(rules::Card card) const { return counts_[card.code()]; }
    [[nodiscard]] bool contains(rules::Card card) const { return counts_[card.code()] > 0; }
    // The distinct cards, in order of first appearance.
    [[nodiscard]] std::span<const rules::Card> cards() const { return {order_.data(), distinct_}; }

private:
    std::array<std::int16_t, rules::kCardKinds> counts_{};
    std::array<rules::Card, rules::kCardKinds> order_;
    std::size_t distinct_ = 0;
};

// `cards` with the first remaining copy of each card of `removed` taken out.
// Throws std::invalid_argument when a card of `removed` is no longer there.
rules::Cards remove_cards_once(std::span<const rules::Card> cards, std::span<const rules::Card> removed);
// The same into `result`, whose storage is reused.
void remove_cards_once(std::span<const rules::Card> cards, std::span<const rules::Card> removed,
                       rules::Cards& result);

// The same in `cards` itself; on the error `cards` may have lost the cards before the missing one.
void remove_cards_once_in_place(rules::Cards& cards, std::span<const rules::Card> removed);

// `cards` with the first copy of each card of `removed` taken out where one is left;
// missing cards are passed over.
rules::Cards remove_present_cards(std::span<const rules::Card> cards, std::span<const rules::Card> removed);

// The cards of `cards` equal to none of `excluded` (every copy dropped), in order.
rules::Cards cards_not_in(std::span<const rules::Card> cards, std::span<const rules::Card> excluded);

// A list followed by a copy of itself.
rules::Cards doubled(std::span<const rules::Card> cards);

// The last n cards of a list, in order (all of it when it is shorter).
rules::Cards last_cards(std::span<const rules::Card> cards, std::size_t n);

// `front` followed by `back`.
rules::Cards joined(std::span<const rules::Card> front, std::span<const rules::Card> back);

}  // namespace quorv::bots
