#pragma once
// Compact card values: every card of the two-deck game fits in one byte.
//
// Plain cards are coded suit * 13 + rank (0 to 51), the black joker 52, the red joker 53.
// The two copies of a card in the two-deck game are equal values.
#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorv::rules {

// Ranks in ascending order; the two jokers come after the ace.
enum class Rank : std::uint8_t { Two, Three, Four, Five, Six, Seven, Eight, Nine, Ten, Jack, Queen, King, Ace,
                                 BlackJoker, RedJoker };
// The four suits in their fixed order; jokers have the pseudo-suit Joker.
enum class Suit : std::uint8_t { Spades, Hearts, Clubs, Diamonds, Joker };

inline constexpr int kPlainRankCount = 13;
inline constexpr int kPlainSuitCount = 4;
inline constexpr int kCardKinds = 54;  // 52 plain cards and two jokers
inline constexpr Rank kLeadRank = Rank::Seven;

class Card {
public:
    constexpr Card() = default;
    static constexpr Card plain(Rank rank, Suit suit) {
        return Card(static_cast<std::uint8_t>(static_cast<int>(suit) * kPlainRankCount + static_cast<int>(rank)));
    }
    static constexpr Card black_joker() { return Card(52); }
    static constexpr Card red_joker() { return Card(53); }
    static constexpr Card from_code(std::uint8_t code) { return Card(code); }

    [[nodiscard]] constexpr std::uint8_t code() const { return code_; }
    [[nodiscard]] constexpr bool is_joker() const { return code_ >= 52; }
    [[nodiscard]] constexpr Rank rank() const {
        if (is_joker()) return code_ == 52 ? Rank::BlackJoker : Rank::RedJoker;
        return static_cast<Rank>(code_ % kPlainRankCount);
    }
    [[nodiscard]] constexpr Suit suit() const {
        return is_joker() ? Suit::Joker : static_cast<Suit>(code_ / kPlainRankCount);
    }

    friend constexpr bool operator==(Card, Card) = default;
    friend constexpr auto operator<=>(Card, Card) = default;

private:
    constexpr explicit Card(std::uint8_t code) : code_(code) {}
    std::uint8_t code_ = 0;
};

using Cards = std::vector<Card>;

inline constexpr std::array<Suit, kPlainSuitCount> kSuits{Suit::Spades, Suit::Hearts, Suit::Clubs, Suit::Diamonds};

// Whether `card` appears in `cards`.
inline bool contains(std::span<const Card> cards, Card card) {
    for (Card c : cards) {
        if (c == card) return true;
    }
    return false;
}

// The texts other modules store and exchange: "2" ... "10", "J", "Q", "K", "A", "BJ", "RJ";
// the suits "♠", "♥", "♣", "♦"; a joker's suit text is its code.
std::string_view rank_text(Rank rank);
std::string_view suit_text(Suit suit);  // Suit::Joker has no text of its own: ""
std::string_view card_suit_text(Card card);
std::optional<Rank> rank_from_text(std::string_view text);
std::optional<Suit> plain_suit_from_text(std::string_view text);
// The card written (rank, suit), or nothing when the texts name no card.
std::optional<Card> card_from_texts(std::string_view rank, std::string_view suit);

// Points of a rank: a five 5, a ten or a king 10, everything else 0.
int rank_points(Rank rank);
inline int point_value(Card card) { return rank_points(card.rank()); }
int points_of(std::span<const Card> cards);

// The unshuffled deck: each suit rank by rank with `decks` copies side by side, then the
// jokers BJ, RJ repeated `decks` times. No cards for `decks` of 0 or less.
Cards create_deck(int decks = 2);

// Log text of cards: a card as ('A', '♥'), a list as [('A', '♥'), ('K', '♥')].
std::string card_repr(Card card);
std::string cards_repr(std::span<const Card> cards);

}  // namespace quorv::rules
