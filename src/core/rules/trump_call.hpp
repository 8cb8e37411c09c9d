#pragma once
// Around the trump call: which suit a hand calls, who partners whom once the called card is
// known, and which counter-calls a hand may make.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/rules/trump.hpp"

namespace quorv::rules {

// The suit a hand would call with its cards of `trump_rank`: among the suits of those
// cards, the one the hand holds most cards of (trump-rank cards included); ties go to the
// earlier suit, and a hand without such a card gives spades.
Suit evaluate_hand_strength(std::span<const Card> hand, Rank trump_rank);

struct TrumpCall {
    std::size_t seat;
    Suit suit;
};
// The first hand holding a card of the lead rank calls; nothing when no hand holds one.
std::optional<TrumpCall> choose_trump(std::span<const Cards> hands);

struct Teams {
    std::vector<int> defense;
    std::vector<int> attack;
    // (seat, its partners) in the order the partner lists are written: attackers, then defenders.
    std::vector<std::pair<int, std::vector<int>>> partners;
};
// `seats` and `hands` are the players' seat numbers and hands, in seat order. Throws
// RuleError when no player holds the called card.
Teams find_partners(std::span<const int> seats, std::span<const Cards> hands, Card called_card);

// The suits of a counter-call and their strengths: diamonds 1, clubs 2, hearts 3, spades 4,
// the black joker 5, the red joker 6.
enum class CallSuit : std::uint8_t { Spades, Hearts, Clubs, Diamonds, BlackJoker, RedJoker };
inline constexpr std::array<CallSuit, 6> kCallSuits{CallSuit::Spades,   CallSuit::Hearts,     CallSuit::Clubs,
                                                    CallSuit::Diamonds, CallSuit::BlackJoker, CallSuit::RedJoker};
int call_strength(CallSuit suit);
std::string_view call_suit_text(CallSuit suit);
std::optional<CallSuit> call_suit_from_text(std::string_view text);

struct CounterCall {
    bool able = false;
    std::vector<CallSuit> suits;
};
// A user may take every suit on offer that outbids the counter-call in force; a bot takes the
// weakest such suit that its hand supports (4 jokers and trump-rank cards for a joker call,
// 7 trumps for a suit).
CounterCall check_anti_call(std::span<const CallSuit> offered, std::span<const Card> hand,
                            std::optional<CallSuit> in_force, bool is_user);

}  // namespace quorv::rules
