/*
 * Decides the trump call, the teams that follow from it and the counter-calls. The calling suit
 * comes from counting cards per suit in the first hand that holds a lead-rank card. Teams are
 * split by who holds the called card, and counter-calls are ranked by call_strength and, for bots,
 * checked against the trumps the hand would have.
 */
#include "core/rules/trump_call.hpp"

#include <algorithm>
#include <array>

namespace quorv::rules {

namespace {

constexpr int kJokerCallTrumps = 4;
constexpr int kSuitCallTrumps = 7;

}  // namespace

Suit evaluate_hand_strength(std::span<const Card> hand, Rank trump_rank) {
    // A suit without a trump-rank card keeps the count 0, so seven spades without one lose to
    // three hearts that include one. A second trump-rank card of a suit just writes the same count
    // again.
    std::array<std::size_t, kPlainSuitCount> suit_counts{};
    for (Card card : hand) {
        if (card.rank() != trump_rank || card.is_joker()) continue;
        const Suit suit = card.suit();
        suit_counts[static_cast<std::size_t>(suit)] =
            static_cast<std::size_t>(std::count_if(hand.begin(), hand.end(), [suit](Card c) { return c.suit() == suit; }));
    }
    // When all counts are 0 this is the first slot, spades.
    const auto best = std::max_element(suit_counts.begin(), suit_counts.end());  // the first of equal counts
    return static_cast<Suit>(best - suit_counts.begin());
}

std::optional<TrumpCall> choose_trump(std::span<const Cards> hands) {
    for (std::size_t seat = 0; seat < hands.size(); ++seat) {
        const Cards& hand = hands[seat];
        if (std::any_of(hand.begin(), hand.end(), [](Card c) { return c.rank() == kLeadRank; })) {
            return TrumpCall{seat, evaluate_hand_strength(hand, kLeadRank)};
        }
    }
    return std::nullopt;
}

Teams find_partners(std::span<const int> seats, std::span<const Cards> hands, Card called_card) {
    Teams teams;
    // Entry i of hands belongs to entry i of seats, so hands must be at least as long. The search
    // ends at two defenders, and a player holding both copies is entered once.
    for (std::size_t i = 0; i < seats.size() && teams.defense.size() < 2; ++i) {
        if (contains(hands[i], called_card)) teams.defense.push_back(seats[i]);
    }
    if (teams.defense.empty()) throw RuleError("no player holds the called card " + card_repr(called_card));
    for (int seat : seats) {
        if (std::find(teams.defense.begin(), teams.defense.end(), seat) == teams.defense.end()) teams.attack.push_back(seat);
    }
    auto others_of = [](const std::vector<int>& team, int seat) {
        std::vector<int> others;
        for (int member : team) {
            if (member != seat) others.push_back(member);
        }
        return others;
    };
    for (int seat : teams.attack) teams.partners.emplace_back(seat, others_of(teams.attack, seat));
    if (teams.defense.size() >= 2) {
        for (int seat : teams.defense) teams.partners.emplace_back(seat, others_of(teams.defense, seat));
    } else {
        // A lone defender is listed as their own partner. If only seat 1 of seats 0 to 3 holds the
        // card, seat 0 gets partners 2 and 3, while seat 1 gets 1.
        teams.partners.emplace_back(teams.defense.front(), std::vector<int>{teams.defense.front()});
    }
    return teams;
}

int call_strength(CallSuit suit) {
    // Indexed by the order of CallSuit, so reordering that enum means reordering these numbers.
    static constexpr std::array<int, 6> kStrengths{4, 3, 2, 1, 5, 6};
    return kStrengths[static_cast<std::size_t>(suit)];
}

std::string_view call_suit_text(CallSuit suit) {
    switch (suit) {
        case CallSuit::BlackJoker: return "BJ";
        case CallSuit::RedJoker: return "RJ";
        default: return suit_text(static_cast<Suit>(suit));
    }
}

std::optional<CallSuit> call_suit_from_text(std::string_view text) {
    for (CallSuit suit : kCallSuits) {
        if (call_suit_text(suit) == text) return suit;
    }
    return std::nullopt;
}

CounterCall check_anti_call(std::span<const CallSuit> offered, std::span<const Card> hand,
                            std::optional<CallSuit> in_force, bool is_user) {
    std::vector<CallSuit> order(offered.begin(), offered.end());
    std::stable_sort(order.begin(), order.end(), [](CallSuit a, CallSuit b) { return call_strength(a) < call_strength(b); });
    // With no call in force the bar is 0, below the weakest strength of 1, so every offered suit
    // passes it.
    const int to_beat = in_force ? call_strength(*in_force) : 0;
    CounterCall result;
    for (CallSuit suit : order) {
        if (call_strength(suit) <= to_beat) continue;
        // A user gets each stronger suit without a look at the hand.
        if (is_user) {
            result.able = true;
            result.suits.push_back(suit);
            continue;
        }
        const bool joker_call = suit == CallSuit::BlackJoker || suit == CallSuit::RedJoker;
        // For a joker call the kind Unset leaves only jokers and lead-rank cards as trumps; for a
        // suit call that suit's cards count too.
        const TrumpRules rules(joker_call ? TrumpSettings{TrumpSuitKind::Unset, Suit::Spades, kLeadRank}
                                          : TrumpSettings::with_suit(static_cast<Suit>(suit)));
        const auto trumps = std::count_if(hand.begin(), hand.end(), [&rules](Card c) { return rules.is_trump(c); });
        if (trumps >= (joker_call ? kJokerCallTrumps : kSuitCallTrumps)) {
            result.able = true;
            result.suits.push_back(suit);
            // The order is weakest first, so stopping here gives a bot its cheapest supported
            // call. Over hearts, a hand with six trumps in spades skips spades but takes the black
            // joker if four of its cards are jokers or lead-rank cards.
            break;
        }
    }
    return result;
}

}  // namespace quorv::rules
