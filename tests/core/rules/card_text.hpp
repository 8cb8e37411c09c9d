#pragma once
// Cards written as in the rules' examples: "A♥", "10♠", "BJ", "RJ".
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/rules/trump.hpp"

namespace quorv::rules::testing {

inline Card card(const std::string& text) {
    if (text == "BJ") return Card::black_joker();
    if (text == "RJ") return Card::red_joker();
    std::size_t suit_start = text.size() - 3;  // every suit sign is three bytes of UTF-8
    std::optional<Card> parsed = card_from_texts(text.substr(0, suit_start), text.substr(suit_start));
    if (!parsed) throw std::invalid_argument("not a card: " + text);
    return *parsed;
}

// The trump settings of most examples: clubs, rank 7.
inline const TrumpRules kClubs(TrumpSettings::with_suit(Suit::Clubs));

// "A♥ A♥ K♥" -> three cards.
inline Cards cards(const std::string& text) {
    Cards result;
    std::istringstream words(text);
    for (std::string word; words >> word;) result.push_back(card(word));
    return result;
}

}  // namespace quorv::rules::testing
