#pragma once
// The situation of a following bot in the trick, worked out once per follow and read by
// the legality test and the evaluator. It views the trick and its cards: whoever builds one
// keeps them alive while it is read.
#include <optional>
#include <span>

#include "core/bots/trick.hpp"
#include "core/rules/card.hpp"
#include "core/rules/follow.hpp"
#include "core/rules/pattern.hpp"
#include "core/rules/trump.hpp"

namespace quorv::bots {

struct FollowContext {
    std::span<const TrickEntry> trick;   // the plays before this player, lead first
    long lead_player = 0;
    std::span<const rules::Card> lead_cards;
    std::optional<rules::Pattern> lead_pattern;  // none for a text that names no pattern
    rules::EffectiveSuit lead_suit{};
    int required_count = 0;
    rules::FollowTag matched_suit{};     // how the hand fits the lead's suit
    bool matched_pattern = false;        // true, or a non-zero count
    long current_winner = 0;
    std::span<const rules::Card> current_winner_cards;
    int current_trick_score = 0;
    bool is_last_player = false;
    bool partner_is_strong = false;
    bool partner_is_lead = false;
    bool has_strong_lead = false;
    bool must_beat = false;
};

}  // namespace quorv::bots
