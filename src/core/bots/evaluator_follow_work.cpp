#include "core/bots/evaluator_follow_work.hpp"

namespace quorv::bots {

FollowWork::FollowWork(const BotView& bot, const FollowContext& context)
    : bot_(bot), context_(context), lead_suit_cards_(bot.trump.cards_in_suit(bot.hand, context.lead_suit)) {}

bool FollowWork::wins(std::span<const rules::Card> play) {
    std::span<const TrickEntry> trick = context_.trick;
    // Before anyone plays, the play is the lead and takes the trick (an empty one is refused).
    if (trick.empty()) return rules::TrickStanding(play, bot_.trump).best() == 0;
    if (!standing_) {
        standing_.emplace(trick.front().cards, bot_.trump);
        for (std::size_t i = 1; i < trick.size(); ++i) standing_->add(trick[i].cards);
    }
    // The taker's seat: this bot when the play takes the trick, else the best play's seat.
    long taker = standing_->taken_by(play) ? bot_.player_id : trick[standing_->best()].player;
    return taker == bot_.player_id;
}

}  // namespace quorv::bots
