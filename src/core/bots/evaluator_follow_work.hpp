#pragma once
// What the plays judged for one follow share, worked out once per decision; its buffers are
// reused from play to play, so judging a play allocates nothing once they have grown.
#include <optional>
#include <span>
#include <vector>

#include "core/bots/bot_view.hpp"
#include "core/bots/card_tally.hpp"
#include "core/bots/follow_context.hpp"
#include "core/rules/winner.hpp"

namespace quorv::bots {

class FollowWork {
public:
    FollowWork(const BotView& bot, const FollowContext& context);

    // Whether `play`, added to the trick as this bot's, takes it.
    [[nodiscard]] bool wins(std::span<const rules::Card> play);
    // The hand's cards of the lead's suit, in hand order: what a shorter follow must play.
    [[nodiscard]] const rules::Cards& lead_suit_cards() const { return lead_suit_cards_; }

    rules::Cards filler;       // buffer: the judged play without the lead-suit cards
    CardTally play_counts;     // buffer: the judged play's counts
    CardTally filler_counts;   // buffer: its filler's counts

private:
    const BotView& bot_;
    const FollowContext& context_;
    std::optional<rules::TrickStanding> standing_;  // the trick before this bot, built on first use
    rules::Cards lead_suit_cards_;
};

}  // namespace quorv::bots
