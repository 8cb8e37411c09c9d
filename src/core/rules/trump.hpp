#pragma once
// Judging single cards under the trump settings of a round: strength, trumps, effective
// suit, display order.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>

#include "core/rules/card.hpp"

namespace quorv::rules {

// An invalid argument to a card rule (a card value that needs a rank outside the ladder, ...).
class RuleError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// How the round's trump suit is set: a suit; no trump suit ("BJ" or "RJ": only jokers and
// trump-rank cards are trumps); or a value that is neither, which keeps the trump-suit scale
// without any trump-suit card.
enum class TrumpSuitKind : std::uint8_t { Suit, NoTrumpSuit, Unset };

struct TrumpSettings {
    TrumpSuitKind kind = TrumpSuitKind::Unset;
    Suit suit = Suit::Spades;      // read only when kind is Suit
    std::optional<Rank> rank;      // empty when the trump rank is not one of the 13 ranks

    static constexpr TrumpSettings with_suit(Suit suit, std::optional<Rank> rank = kLeadRank) {
        return {TrumpSuitKind::Suit, suit, rank};
    }
    static constexpr TrumpSettings without_suit(std::optional<Rank> rank = kLeadRank) {
        return {TrumpSuitKind::NoTrumpSuit, Suit::Spades, rank};
    }
};

// The suit a card counts in when following and grouping.
enum class EffectiveSuit : std::uint8_t { Spades, Hearts, Clubs, Diamonds, Trump };

std::string_view effective_suit_text(EffectiveSuit suit);  // "TRUMP" or the suit's text
constexpr EffectiveSuit plain_effective_suit(Suit suit) { return static_cast<EffectiveSuit>(suit); }

// Ascending order of these triples is the display order: trumps strongest first, then
// spades, hearts, clubs and diamonds, each from the ace down.
struct SortKey {
    int first;   // 0 for a trump, 1 otherwise
    int second;  // -1 for a trump, else minus the suit priority (spades 4 ... diamonds 1)
    int third;   // minus the card value
    friend constexpr auto operator<=>(const SortKey&, const SortKey&) = default;
};

// The judgements of one trump setting, tabled once for all 54 cards.
class TrumpRules {
public:
    explicit TrumpRules(TrumpSettings settings);

    [[nodiscard]] const TrumpSettings& settings() const { return settings_; }

    // Strength on the card-value scale. Throws RuleError when the card needs the ladder
    // position of a trump rank that is not a rank.
    [[nodiscard]] int value(Card card) const {
        int value = values_[card.code()];
        if (value < 0) throw_missing_rank();
        return value;
    }
    [[nodiscard]] bool has_value(Card card) const { return values_[card.code()] >= 0; }
    [[nodiscard]] bool is_trump(Card card) const { return trumps_[card.code()]; }
    [[nodiscard]] EffectiveSuit effective_suit(Card card) const {
        return is_trump(card) ? EffectiveSuit::Trump : plain_effective_suit(card.suit());
    }
    [[nodiscard]] SortKey sort_key(Card card) const;

    // The cards of one effective suit, strongest first (stable); EffectiveSuit::Trump gives
    // every trump. Zero or one card is returned as selected.
    [[nodiscard]] Cards cards_of_suit(std::span<const Card> cards, EffectiveSuit suit) const;
    // The cards of one effective suit in their given order.
    [[nodiscard]] Cards cards_in_suit(std::span<const Card> cards, EffectiveSuit suit) const;

    // Stable ascending sort by sort_key: the display order of a hand.
    void sort_for_display(Cards& cards) const;
    // Stable sorts by card value.
    void sort_by_value_ascending(Cards& cards) const;
    void sort_by_value_descending(Cards& cards) const;

private:
    [[noreturn]] static void throw_missing_rank();

    TrumpSettings settings_;
    std::array<std::int16_t, kCardKinds> values_{};
    std::array<bool, kCardKinds> trumps_{};
};

}  // namespace quorv::rules
