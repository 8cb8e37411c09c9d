#pragma once
// What a bot's decisions read of its player: a snapshot of the shared player attributes,
// taken when a decision starts, so the decision runs without touching the caller's objects.
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/rules/card.hpp"
#include "core/rules/trump.hpp"

namespace quorv::bots {

// One entry of the player's map from suit key ("♠" ... "TRUMP") to the seats known void in it.
struct SuitVoids {
    std::string key;
    std::vector<long> seats;
};

struct BotView {
    long player_id = 0;
    std::vector<long> partner_id;
    rules::Cards hand;
    rules::TrumpRules trump{rules::TrumpSettings::with_suit(rules::Suit::Spades)};
    std::vector<SuitVoids> suit_empty_players;
    bool in_attack_team = false;
    long total_attack_score = 0;

    [[nodiscard]] bool is_partner(long seat) const {
        return std::find(partner_id.begin(), partner_id.end(), seat) != partner_id.end();
    }
};

}  // namespace quorv::bots
