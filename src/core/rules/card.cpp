/*
 * Translates cards to and from the texts other modules use, counts their points and builds the
 * deck. The text tables are indexed by the numeric values of Rank and Suit, so their order has to
 * follow those enums; both directions read the same tables and therefore agree.
 */
#include "core/rules/card.hpp"

namespace quorv::rules {

namespace {

constexpr std::array<std::string_view, 15> kRankTexts{"2", "3", "4",  "5", "6", "7", "8", "9",
                                                      "10", "J", "Q", "K", "A", "BJ", "RJ"};
constexpr std::array<std::string_view, 5> kSuitTexts{"\u2660", "\u2665", "\u2663", "\u2666", ""};

}  // namespace

std::string_view rank_text(Rank rank) { return kRankTexts[static_cast<std::size_t>(rank)]; }

std::string_view suit_text(Suit suit) { return kSuitTexts[static_cast<std::size_t>(suit)]; }

std::string_view card_suit_text(Card card) {
    return card.is_joker() ? rank_text(card.rank()) : suit_text(card.suit());
}

std::optional<Rank> rank_from_text(std::string_view text) {
    for (std::size_t i = 0; i < kRankTexts.size(); ++i) {
        if (kRankTexts[i] == text) return static_cast<Rank>(i);
    }
    return std::nullopt;
}

std::optional<Suit> plain_suit_from_text(std::string_view text) {
    // Searches the four plain suits and not the whole table, so Suit::Joker never comes back.
    for (Suit suit : kSuits) {
        if (suit_text(suit) == text) return suit;
    }
    return std::nullopt;
}

std::optional<Card> card_from_texts(std::string_view rank_name, std::string_view suit_name) {
    std::optional<Rank> rank = rank_from_text(rank_name);
    if (!rank) return std::nullopt;
    // Jokers must not reach Card::plain: BlackJoker is 13, and with Spades 0 * 13 + 13 gives code
    // 13, the two of hearts.
    if (*rank == Rank::BlackJoker || *rank == Rank::RedJoker) {
        if (suit_name != rank_name) return std::nullopt;
        return *rank == Rank::BlackJoker ? Card::black_joker() : Card::red_joker();
    }
    std::optional<Suit> suit = plain_suit_from_text(suit_name);
    if (!suit) return std::nullopt;
    return Card::plain(*rank, *suit);
}

int rank_points(Rank rank) {
    switch (rank) {
        case Rank::Five: return 5;
        case Rank::Ten:
        case Rank::King: return 10;
        default: return 0;
    }
}

// Each suit holds 5 + 10 + 10 = 25 points, so one full deck has 100 and two have 200; no cards
// give 0.
int points_of(std::span<const Card> cards) {
    int points = 0;
    for (Card card : cards) points += point_value(card);
    return points;
}

Cards create_deck(int decks) {
    Cards deck;
    // Returns before the casts below, which would turn a negative count into a huge size.
    if (decks <= 0) return deck;
    deck.reserve(static_cast<std::size_t>(kCardKinds * decks));
    for (Suit suit : kSuits) {
        for (int rank = 0; rank < kPlainRankCount; ++rank) {
            // Inserts all copies at once, so two decks begin 2♠ 2♠ 3♠ 3♠; with the jokers that
            // makes 108 cards.
            deck.insert(deck.end(), static_cast<std::size_t>(decks), Card::plain(static_cast<Rank>(rank), suit));
        }
    }
    for (int copy = 0; copy < decks; ++copy) {
        deck.push_back(Card::black_joker());
        deck.push_back(Card::red_joker());
    }
    return deck;
}

std::string card_repr(Card card) {
    std::string text = "('";
    text += rank_text(card.rank());
    text += "', '";
    // A joker shows its code twice, as ('BJ', 'BJ').
    text += card_suit_text(card);
    text += "')";
    return text;
}

std::string cards_repr(std::span<const Card> cards) {
    std::string text = "[";
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i > 0) text += ", ";
        text += card_repr(cards[i]);
    }
    text += "]";
    return text;
}

}  // namespace quorv::rules
